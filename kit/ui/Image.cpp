#include "Image.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/RemoteImageLoader.h"

#include <QBuffer>
#include <QCache>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QThreadPool>
#include <QMutex>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <vector>
#include <cmath>

namespace kit {

namespace {
// Named images, bounded by their pixels' bytes (cost in KiB): the least
// recently used go first when a new one does not fit.
QMutex g_cacheMutex;
QCache<QString, Image> g_cache(Image::namedCacheBytes / 1024);

qsizetype costOf(const Image& img) { return std::max<qsizetype>(1, img.pixels().sizeInBytes() / 1024); }
}

Image::Image(const QImage& pixels, double scale, ImageOrientation orientation)
    : m_pixels(pixels), m_scale(scale > 0 ? scale : 1.0), m_orientation(orientation) {}

QString Image::findFile(const QString& name, double* scale) {
    *scale = 1.0;
    if (name.isEmpty()) return {};
    if (QFileInfo(name).isAbsolute()) {
        if (!QFileInfo::exists(name)) return {};
        if (QFileInfo(name).completeBaseName().endsWith(QLatin1String("@2x"))) *scale = 2.0;
        return name;
    }
    const QString dir = Bundle::resourcePath() + QStringLiteral("/images/");
    QString base = name, ext;
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot > 0 && name.size() - dot <= 5) {
        base = name.left(dot);
        ext = name.mid(dot);
    }
    if (base.endsWith(QLatin1String("@2x"))) {
        if (QFileInfo::exists(dir + name)) {
            *scale = 2.0;
            return dir + name;
        }
        return {};
    }
    const QStringList exts = ext.isEmpty() ? QStringList{QStringLiteral(".png"), QStringLiteral(".jpg"),
                                                         QStringLiteral(".gif"), QString()}
                                           : QStringList{ext};
    for (const QString& e : exts) {
        if (QFileInfo::exists(dir + base + QStringLiteral("@2x") + e)) {
            *scale = 2.0;
            return dir + base + QStringLiteral("@2x") + e;
        }
        if (QFileInfo(dir + base + e).isFile()) return dir + base + e;
    }
    return {};
}

namespace {
// A reader for a bundled file. Its name says the format: the reader takes
// the decoder for it and no other, instead of trying every image plugin
// installed (which loads each, and libraries such as the SVG module, to ask
// whether it reads a PNG). A file without a known suffix is detected.
void readAsNamed(QImageReader& reader, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray format;
    if (suffix == QLatin1String("png")) format = "png";
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) format = "jpeg";
    else if (suffix == QLatin1String("gif")) format = "gif";
    if (format.isEmpty()) return;
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
}
} // namespace

Image Image::fromFile(const QString& nameOrPath) {
    double scale = 1.0;
    QString path = findFile(nameOrPath, &scale);
    if (path.isEmpty()) return {};
    QImageReader reader(path);
    readAsNamed(reader, path);
    const QImage img = reader.read();
    if (img.isNull()) return {};
    return Image(img, scale);
}

Image Image::fromFile(const QString& nameOrPath, double filePixelsPerPoint, double pixelsPerPoint) {
    double scale = 1.0;
    const QString path = findFile(nameOrPath, &scale);
    if (path.isEmpty() || filePixelsPerPoint <= 0 || pixelsPerPoint <= 0) return {};
    QImageReader reader(path);
    readAsNamed(reader, path);
    const QSize full = reader.size();
    if (!full.isValid()) return {};
    const QSizeF points = QSizeF(full) / filePixelsPerPoint;
    const QSize wanted(int(std::ceil(points.width() * pixelsPerPoint)), int(std::ceil(points.height() * pixelsPerPoint)));
    // Decoders that can (JPEG) skip the detail that would not show.
    if (full.isValid() && wanted.width() < full.width() && wanted.height() < full.height()) reader.setScaledSize(wanted);
    const QImage img = reader.read();
    if (img.isNull()) return {};
    return Image(img, img.width() / points.width());
}

double Image::displayPixelsPerPoint() {
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->devicePixelRatio() : 1.0;
}

namespace {
// The cache's key of a named image decoded for a screen (pixelsPerPoint > 0)
// or as its file is (0).
QString cacheKey(const QString& name, double pixelsPerPoint) {
    return pixelsPerPoint > 0 ? name + QLatin1Char('\x1f') + QString::number(pixelsPerPoint) : name;
}

// A named image as its file is, or with no more pixels than the screen
// shows (never more than the file has).
Image decodeNamed(const QString& name, double pixelsPerPoint) {
    if (pixelsPerPoint <= 0) return Image::fromFile(name);
    double fileScale = 1.0;
    const QString path = Image::findFile(name, &fileScale);
    if (path.isEmpty()) return {};
    if (pixelsPerPoint >= fileScale) return Image::fromFile(name);
    return Image::fromFile(path, fileScale, pixelsPerPoint);
}

// A named image on its way from decodeAhead(). Whoever takes it first
// decodes it: a worker, or named() on the thread that wants it before a
// worker came to it.
struct AheadJob {
    QString key;
    QString name;
    double pixelsPerPoint = 0;
    std::atomic<bool> taken{false};
    std::promise<Image> promise;
    std::shared_future<Image> picture = promise.get_future().share();
};
// By cache key, under the cache's mutex.
QHash<QString, std::shared_ptr<AheadJob>> g_ahead;

// Keeps a decoded named image (under the cache's mutex). One larger than the
// whole cache is handed out but not kept.
void keepLocked(const QString& key, const Image& img) {
    if (!img.isNull()) g_cache.insert(key, new Image(img), costOf(img));
}

// Decodes a job taken by this thread, keeps the result unless the cache was
// cleared meanwhile, and hands it to whoever waits for it.
Image decodeTaken(const std::shared_ptr<AheadJob>& job) {
    const Image img = decodeNamed(job->name, job->pixelsPerPoint);
    {
        QMutexLocker lock(&g_cacheMutex);
        const auto it = g_ahead.constFind(job->key);
        if (it != g_ahead.cend() && *it == job) {
            keepLocked(job->key, img);
            g_ahead.erase(it);
        }
    }
    job->promise.set_value(img);
    return img;
}

// At most this many workers decode ahead at once, each taking the next name
// in the order given, so that the pictures wanted first are ready first.
constexpr int kAheadWorkers = 3;

Image namedFor(const QString& name, double pixelsPerPoint) {
    const QString key = cacheKey(name, pixelsPerPoint);
    std::shared_ptr<AheadJob> ahead;
    {
        QMutexLocker lock(&g_cacheMutex);
        if (const Image* hit = g_cache.object(key)) return *hit;
        ahead = g_ahead.value(key);
    }
    if (ahead) {
        // Not started yet: decoded here. Under way: waited for, not decoded twice.
        if (!ahead->taken.exchange(true)) return decodeTaken(ahead);
        return ahead->picture.get();
    }
    Image img = decodeNamed(name, pixelsPerPoint);
    QMutexLocker lock(&g_cacheMutex);
    keepLocked(key, img);
    return img;
}
} // namespace

void Image::decodeAhead(const QStringList& names, double pixelsPerPoint) {
    auto jobs = std::make_shared<std::vector<std::shared_ptr<AheadJob>>>();
    {
        QMutexLocker lock(&g_cacheMutex);
        for (const QString& name : names) {
            const QString key = cacheKey(name, pixelsPerPoint);
            if (name.isEmpty() || g_cache.contains(key) || g_ahead.contains(key)) continue;
            auto job = std::make_shared<AheadJob>();
            job->key = key;
            job->name = name;
            job->pixelsPerPoint = pixelsPerPoint;
            g_ahead.insert(key, job);
            jobs->push_back(std::move(job));
        }
    }
    const int workers = std::min<int>(kAheadWorkers, int(jobs->size()));
    for (int i = 0; i < workers; ++i) {
        QThreadPool::globalInstance()->start([jobs] {
            for (const std::shared_ptr<AheadJob>& job : *jobs)
                if (!job->taken.exchange(true)) decodeTaken(job);
        });
    }
}

Image Image::named(const QString& name) { return namedFor(name, 0); }

Image Image::named(const QString& name, double pixelsPerPoint) {
    return namedFor(name, pixelsPerPoint > 0 ? pixelsPerPoint : 0);
}

Image Image::stretchableNamed(const QString& name) {
    Image img = named(name);
    QSizeF s = img.size();
    return img.stretchable(int(s.width() / 2), int(s.height() / 2));
}

qint64 Image::cachedBytes() {
    QMutexLocker lock(&g_cacheMutex);
    return qint64(g_cache.totalCost()) * 1024;
}

void Image::clearCache() {
    QMutexLocker lock(&g_cacheMutex);
    g_ahead.clear();
    g_cache.clear();
}

Image Image::fromData(const QByteArray& data, double scale) {
    const QImage img = decodeImageData(data);
    if (img.isNull()) return {};
    return Image(img, scale);
}

QSizeF Image::size() const {
    QSizeF s = QSizeF(m_pixels.size()) / m_scale;
    switch (m_orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return s.transposed();
    default:
        return s;
    }
}

Image Image::stretchable(int leftCap, int topCap) const {
    Image out = *this;
    QSizeF s = size();
    out.m_leftCap = std::clamp(leftCap, 0, std::max(0, int(s.width()) - 1));
    out.m_topCap = std::clamp(topCap, 0, std::max(0, int(s.height()) - 1));
    return out;
}

QByteArray Image::pngData() const {
    if (isNull()) return {};
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    upright().m_pixels.save(&buf, "PNG");
    return bytes;
}

QByteArray Image::jpegData(double quality) const {
    if (isNull()) return {};
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    upright().m_pixels.convertToFormat(QImage::Format_RGB32).save(&buf, "JPG", int(std::lround(quality * 100)));
    return bytes;
}

Image Image::upright() const {
    if (m_orientation == ImageOrientation::Up || isNull()) return *this;
    QTransform t;
    bool mirror = false;
    switch (m_orientation) {
    case ImageOrientation::Up: break;
    case ImageOrientation::Down: t.rotate(180); break;
    case ImageOrientation::Left: t.rotate(-90); break;
    case ImageOrientation::Right: t.rotate(90); break;
    case ImageOrientation::UpMirrored: mirror = true; break;
    case ImageOrientation::DownMirrored: t.rotate(180); mirror = true; break;
    case ImageOrientation::LeftMirrored: t.rotate(-90); mirror = true; break;
    case ImageOrientation::RightMirrored: t.rotate(90); mirror = true; break;
    }
    QImage px = mirror ? m_pixels.mirrored(true, false) : m_pixels;
    if (!t.isIdentity()) px = px.transformed(t);
    Image out(px, m_scale, ImageOrientation::Up);
    out.m_leftCap = m_leftCap;
    out.m_topCap = m_topCap;
    return out;
}

Image Image::scaledToSize(const QSizeF& size) const {
    if (isNull() || size.isEmpty()) return {};
    QImage px = upright().m_pixels.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Image(px, 1.0);
}

Image Image::scaledToFit(const QSizeF& box) const {
    if (isNull() || box.isEmpty()) return {};
    QSizeF s = size();
    s.scale(box, Qt::KeepAspectRatio);
    return scaledToSize(QSizeF(std::max(1.0, std::round(s.width())), std::max(1.0, std::round(s.height()))));
}

void Image::draw(QPainter& p, const QRectF& target) const {
    if (isNull() || target.isEmpty()) return;
    const Image up = upright();
    const QImage& px = up.m_pixels;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isStretchable()) {
        p.drawImage(target, px);
        p.restore();
        return;
    }
    // Nine parts: caps stay at their size, one pixel column/row stretches.
    const double s = m_scale;
    const double pw = px.width(), ph = px.height();
    const double lx = m_leftCap * s, ty = m_topCap * s;
    const double midW = m_leftCap > 0 ? std::min(s, pw - lx) : pw;
    const double midH = m_topCap > 0 ? std::min(s, ph - ty) : ph;
    const double rx = lx + midW, by = ty + midH;
    const double srcX[4] = {0, lx, rx, pw};
    const double srcY[4] = {0, ty, by, ph};
    const double dl = m_leftCap > 0 ? std::min(double(m_leftCap), target.width() / 2) : 0;
    const double dr = m_leftCap > 0 ? std::min((pw - rx) / s, target.width() - dl) : 0;
    const double dt = m_topCap > 0 ? std::min(double(m_topCap), target.height() / 2) : 0;
    const double db = m_topCap > 0 ? std::min((ph - by) / s, target.height() - dt) : 0;
    const double dstX[4] = {target.left(), target.left() + dl, target.right() - dr, target.right()};
    const double dstY[4] = {target.top(), target.top() + dt, target.bottom() - db, target.bottom()};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            QRectF src(srcX[i], srcY[j], srcX[i + 1] - srcX[i], srcY[j + 1] - srcY[j]);
            QRectF dst(dstX[i], dstY[j], dstX[i + 1] - dstX[i], dstY[j + 1] - dstY[j]);
            if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) continue;
            p.drawImage(dst, px, src);
        }
    }
    p.restore();
}

Image Image::capture(QWidget* view, double scale) {
    if (!view) return {};
    QImage img(QSize(int(std::ceil(view->width() * scale)), int(std::ceil(view->height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(scale);
    view->render(&img, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    img.setDevicePixelRatio(1.0);
    return Image(img, scale);
}

} // namespace kit
