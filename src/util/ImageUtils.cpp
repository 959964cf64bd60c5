/*
 * Loads, reshapes and draws on images, and fits an image view's frame to its picture. Both
 * stretchable loaders end in the same cap helper and differ in whether the picture comes from the
 * named-image lookup or straight from a bundle file. Failures are passed along as null images, or
 * as the unchanged input, so callers test the result. No state is kept between calls.
 */
#include "ImageUtils.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/View.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace util {

kit::Image ImageUtils::captureView(kit::View* view) {
    if (!view) return {};
    return kit::Image::capture(view, kit::Device::screenScale());
}

kit::Image ImageUtils::noCachedImageNamed(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    // Bundle files sit in the resource folder; pictures in its images folder.
    const QString root = kit::Bundle::resourcePath();
    // The resource folder is tried first, so a file there wins over one of the same name in the
    // images folder.
    for (const QString& path : {root + QLatin1Char('/') + fileName,
                                root + QStringLiteral("/images/") + fileName}) {
        const QFileInfo info(path);
        if (!info.isFile()) continue;
        QImage pixels(info.filePath());
        // A file that exists but cannot be decoded ends the search; the second folder is not
        // tried.
        if (pixels.isNull()) return {};
        const double scale = info.completeBaseName().endsWith(QStringLiteral("@2x")) ? 2.0 : 1.0;
        return kit::Image(pixels, scale);
    }
    return {};
}

kit::Image ImageUtils::withHalfCaps(const kit::Image& image) {
    if (image.isNull()) return image;
    const QSizeF size = image.size();
    // An image 45 by 30 gets caps of 22 and 15.
    return image.stretchable(static_cast<int>(size.width() / 2), static_cast<int>(size.height() / 2));
}

kit::Image ImageUtils::stretchableImageNamed(const QString& name) {
    if (name.isEmpty()) return {};
    return withHalfCaps(kit::Image::named(name));
}

kit::Image ImageUtils::stretchableNotCachedImageNamed(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    return withHalfCaps(noCachedImageNamed(fileName));
}

kit::Image ImageUtils::fixOrientation(const kit::Image& image) {
    if (image.isNull() || image.orientation() == kit::ImageOrientation::Up) return image;
    return image.upright();
}

kit::Image ImageUtils::scaleFromImage(const kit::Image& image, const QSizeF& size) {
    const QSizeF own = image.size();
    if (image.isNull() || own.width() == 0 || own.height() == 0) return image;
    // One side too large is enough to rescale both: 800 by 600 for a size of 1000 by 500 becomes
    // exactly 1000 by 500, wider than before.
    if (own.width() <= size.width() && own.height() <= size.height()) return image;
    return image.scaledToSize(size);
}

kit::Image ImageUtils::addText(const kit::Image& image, const QString& text) {
    const QImage upright = image.upright().pixels();
    // The canvas takes the image's size cut to whole numbers, so 100.5 by 60 gives 100 by 60
    // pixels. The upright pixels are then stretched over all of it.
    const int w = static_cast<int>(image.size().width());
    const int h = static_cast<int>(image.size().height());
    if (w <= 0 || h <= 0) return image;
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(QRectF(0, 0, w, h), upright);
    QString ascii;
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) ascii += c;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, h - 10), ascii);   // baseline 10 up from the bottom edge
    // Painting ends before the canvas is passed on, because copying a QImage with an active
    // painter forces a deep copy.
    painter.end();
    return kit::Image(canvas);
}

void ImageUtils::setImageCenterWihtImageView(kit::ImageView* imageView) {
    if (!imageView || imageView->image().isNull()) return;
    const float iw = static_cast<float>(imageView->image().size().width());
    const float ih = static_cast<float>(imageView->image().size().height());
    const QRectF frame = imageView->frame();
    const float fw = static_cast<float>(frame.width());
    const float fh = static_cast<float>(frame.height());
    if (fw <= 0 || fh <= 0) return;
    const float rw = iw / fw;
    const float rh = ih / fh;
    QRectF f = frame;
    // With the image at least as large as the frame both ways, the frame grows along one axis
    // until it has the image's proportions. A 400 by 200 image in a 100 by 100 frame has ratios 4
    // and 2, so the frame becomes 200 by 100 with x at -50, centred over the old width.
    if (rw >= 1 && rh >= 1) {
        if (rw >= rh) f = QRectF((fw - iw / rh) / 2, 0, iw / rh, fh);
        else f = QRectF(0, (fh - ih / rw) / 2, fw, ih / rw);
    } else if (rw < 1 && rh < 1) {
        if (rw >= rh) f = QRectF((iw - fw / rh) / 2, 0, fw / rh, ih);
        else f = QRectF(0, (ih - fh / rw) / 2, iw, fh / rw);
    } else {
        // An image larger than the frame in one direction and smaller in the other leaves the
        // frame alone.
        return;
    }
    imageView->setFrame(f);
}

} // namespace util
