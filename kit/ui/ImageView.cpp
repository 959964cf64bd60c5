/*
 * Draws one of two pictures, normal or highlighted, into the view's rectangle and can fill the
 * normal one from the network. Setting an image, starting a load or cancelling one raises a shared
 * generation counter; a load remembers the value it started with, and its result counts only while
 * the two still match. Changes to the picture or its mode just store the value and ask for a
 * repaint, and drawRect() works out clipping and placement afresh each time.
 */
#include "ImageView.h"

#include "kit/foundation/RemoteImageLoader.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace kit {

ImageView::ImageView(QWidget* parent) : ImageView(QRectF(), parent) {}

ImageView::ImageView(const QRectF& frame, QWidget* parent) : View(frame, parent) {
    // Image views take no touches unless asked, so taps reach what is below.
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Image& image, QWidget* parent)
    : ImageView(QRectF(QPointF(0, 0), image.size()), parent) {
    m_image = image;
}

void ImageView::setImage(const Image& image) {
    ++m_generation;
    m_url = QUrl();
    m_image = image;
    update();
}

void ImageView::setHighlightedImage(const Image& image) {
    m_highlightedImage = image;
    update();
}

void ImageView::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    update();
}

void ImageView::setContentMode(ContentMode mode) {
    m_mode = mode;
    update();
}

void ImageView::setCircular(bool circular, double borderWidth, const QColor& borderColor) {
    m_circular = circular;
    if (circular) {
        // Taken from the frame as it is now, so the frame has to be set first: 80 by 60 gives a
        // radius of 30.
        setCornerRadius(std::min(frame().width(), frame().height()) / 2);
        setBorderWidth(borderWidth);
        setBorderColor(borderColor);
    } else {
        // Switching off does not bring back an earlier radius, border or clipping; all three are
        // cleared.
        setCornerRadius(0);
        setBorderWidth(0);
    }
    setClipsToBounds(circular);
}

QUrl ImageView::remoteUrl(const QString& address) {
    QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) return {};
    // Tolerant parsing of the encoded form keeps existing escapes and adds the lacking ones: "a
    // b%20c" in a path becomes "a%20b%20c", not "a%20b%2520c".
    QUrl url = QUrl::fromEncoded(trimmed.toUtf8(), QUrl::TolerantMode);
    if (!url.isValid()) url = QUrl(trimmed, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

void ImageView::setImageUrl(const QString& address, const Image& placeholder, std::function<void(bool)> done) {
    setImageUrl(remoteUrl(address), placeholder, std::move(done));
}

void ImageView::setImageUrl(const QUrl& url, const Image& placeholder, std::function<void(bool)> done) {
    // Raised before any early return, so an older load goes stale even when this request is
    // refused or served from the cache.
    const quint64 gen = ++m_generation;
    m_url = url;
    RemoteImageLoader* loader = RemoteImageLoader::shared();
    // Callers can pass a QUrl directly, so the http(s) and host rules are applied here again.
    // m_url keeps the address as given, even a refused one.
    const QUrl checked = url.isValid() ? remoteUrl(url.toString(QUrl::FullyEncoded)) : QUrl();
    if (checked.isEmpty() || !loader) {
        m_image = placeholder;
        update();
        if (done) done(false);
        return;
    }
    // A cached picture replaces the old one without showing the placeholder in between, and `done`
    // runs before this call returns, as it does for a refused address.
    QImage cached = loader->cached(checked);
    if (!cached.isNull()) {
        m_image = Image(cached);
        update();
        if (done) done(true);
        return;
    }
    m_image = placeholder;
    update();
    QPointer<ImageView> self(this);
    loader->load(checked, [self, gen, done](const QImage& img) {
        // The view may be gone or showing something else by now. `done` is dropped along with the
        // picture, so callers cannot count on one answer per request.
        if (!self || self->m_generation != gen) return;   // reused meanwhile
        if (!img.isNull()) {
            self->m_image = Image(img);
            self->update();
        }
        if (done) done(!img.isNull());
    });
}

// Whatever is on show stays, placeholder included, and the `done` of the dropped load will not
// run.
void ImageView::cancelImageLoad() {
    ++m_generation;
    m_url = QUrl();
}

QSizeF ImageView::sizeThatFits(const QSizeF&) const { return m_image.size(); }

void ImageView::drawRect(QPainter& p, const QRectF& rect) {
    const Image& img = (m_highlighted && !m_highlightedImage.isNull()) ? m_highlightedImage : m_image;
    if (img.isNull()) return;
    p.save();
    if (cornerRadius() > 0 && (clipsToBounds() || m_circular)) {
        QPainterPath clip;
        double r = std::min(cornerRadius(), std::min(rect.width(), rect.height()) / 2);
        clip.addRoundedRect(rect, r, r);
        p.setClipPath(clip);
    } else if (clipsToBounds() || m_mode == ContentMode::AspectFill) {
        // An aspect-filled picture is larger than the rectangle unless the proportions match, so
        // it is cropped even when the view does not clip.
        p.setClipRect(rect);
    }
    QSizeF s = img.size();
    QRectF target = rect;
    // Pictures with caps skip the content mode and take the whole rectangle, since their middle is
    // made to stretch.
    if (!img.isStretchable() && !s.isEmpty()) {
        switch (m_mode) {
        case ContentMode::ScaleToFill: break;
        case ContentMode::AspectFit:
        case ContentMode::AspectFill: {
            // A 200 by 100 picture in a 100 by 100 rectangle becomes 100 by 50 when fitted; when
            // filling it stays 200 by 100 and loses 50 on either side.
            QSizeF t = s.scaled(rect.size(), m_mode == ContentMode::AspectFit ? Qt::KeepAspectRatio
                                                                              : Qt::KeepAspectRatioByExpanding);
            target = QRectF(QPointF(0, 0), t);
            target.moveCenter(rect.center());
            break;
        }
        case ContentMode::Center:
            target = QRectF(QPointF(0, 0), s);
            target.moveCenter(rect.center());
            break;
        }
    }
    img.draw(p, target);
    p.restore();
}

} // namespace kit
