#pragma once
// A picture as screens use it: pixels plus a scale (an "@2x" file draws at
// half its pixel size), an orientation as a camera reports it, and optional
// caps that make it stretch like a nine-patch. Cheap to copy.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;
class QWidget;

namespace kit {

enum class ImageOrientation {
    Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored
};

class Image {
public:
    Image() = default;
    explicit Image(const QImage& pixels, double scale = 1.0,
                   ImageOrientation orientation = ImageOrientation::Up);

    // A named image from resources/images: "name", "name.png", "name@2x.png"
    // are all found by "name" (and by "name.png"); kept in a cache of at
    // most namedCacheBytes of pixels, the least recently used leaving first.
    static Image named(const QString& name);
    // The same decoded with no more pixels than a screen of `pixelsPerPoint`
    // shows at the picture's size, never more than the file has (an "@2x"
    // file on a screen of ratio 1: half its pixels each way, scale 1);
    // cached apart from named(name).
    static Image named(const QString& name, double pixelsPerPoint);
    static constexpr qint64 namedCacheBytes = 8 * 1024 * 1024;
    // Starts decoding these named images on worker threads, into the same
    // cache: what a screen about to be built shows first is decoded while
    // the main thread does the rest. named() of one still on its way waits
    // for that decode instead of making another. With `pixelsPerPoint`, as
    // named(name, pixelsPerPoint) gives them.
    static void decodeAhead(const QStringList& names, double pixelsPerPoint = 0);
    // Bytes of pixels the cache holds now.
    static qint64 cachedBytes();
    // The same lookup without the cache.
    static Image fromFile(const QString& nameOrPath);
    // The same for a picture made for a screen of `filePixelsPerPoint` (its
    // size in points is the file's pixels over that), decoded with no more
    // pixels than `pixelsPerPoint` shows at that size (never more than the
    // file has).
    static Image fromFile(const QString& nameOrPath, double filePixelsPerPoint, double pixelsPerPoint);
    // Pixels a point has on the screen the app draws on (the desktop's, not
    // the phone's Device::screenScale()).
    static double displayPixelsPerPoint();
    // The stretchable form of a named image with caps at half its width and
    // height (the middle point stretches).
    static Image stretchableNamed(const QString& name);
    // Decodes PNG/JPEG/GIF data; the scale is 1.
    static Image fromData(const QByteArray& data, double scale = 1.0);
    static void clearCache();   // tests

    bool isNull() const { return m_pixels.isNull(); }
    // Size in points (pixels / scale), as drawn upright.
    QSizeF size() const;
    QSize pixelSize() const { return m_pixels.size(); }
    double scale() const { return m_scale; }
    ImageOrientation orientation() const { return m_orientation; }
    const QImage& pixels() const { return m_pixels; }

    // Stretchable copy: the left/top caps (in points) stay, the single
    // column and row after them stretch, the rest stays.
    Image stretchable(int leftCap, int topCap) const;
    int leftCap() const { return m_leftCap; }
    int topCap() const { return m_topCap; }
    bool isStretchable() const { return m_leftCap > 0 || m_topCap > 0; }

    // PNG bytes of the upright image.
    QByteArray pngData() const;
    QByteArray jpegData(double quality) const;

    // Upright copy: the pixels turned to match the orientation, which then
    // is Up.
    Image upright() const;
    // Exactly `size` points (proportions not kept), scale 1.
    Image scaledToSize(const QSizeF& size) const;
    // The largest size within `box` that keeps the proportions, scale 1.
    Image scaledToFit(const QSizeF& box) const;

    // Draws into `target` (points), stretching caps when stretchable.
    void draw(QPainter& painter, const QRectF& target) const;

    // Renders a widget at `scale` pixels per point.
    static Image capture(QWidget* view, double scale = 2.0);

    bool operator==(const Image& o) const {
        return m_pixels == o.m_pixels && m_scale == o.m_scale && m_orientation == o.m_orientation &&
               m_leftCap == o.m_leftCap && m_topCap == o.m_topCap;
    }

    // The bundled file a name stands for (as named() finds it), and the
    // file's pixels per point in `scale` (2 for an "@2x" file); empty when none.
    static QString findFile(const QString& name, double* scale);

private:
    QImage m_pixels;
    double m_scale = 1.0;
    ImageOrientation m_orientation = ImageOrientation::Up;
    int m_leftCap = 0;
    int m_topCap = 0;
};

} // namespace kit
