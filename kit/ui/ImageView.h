#pragma once
// Shows an Image: stretched to fill, filled and cropped, or fitted inside.
// Can load its picture from the network, keeping a placeholder until the
// picture arrives; a newer request (or a reuse) makes older results stale.

#include "Image.h"
#include "View.h"

#include <QUrl>
#include <functional>

namespace kit {

enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QRectF& frame, QWidget* parent = nullptr);
    explicit ImageView(const Image& image, QWidget* parent = nullptr);   // sized to the image

    Image image() const { return m_image; }
    // Setting an image by hand cancels a pending remote load.
    void setImage(const Image& image);
    Image highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const Image& image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);

    // A circle inscribed in the frame, with an optional ring.
    void setCircular(bool circular, double borderWidth = 0, const QColor& borderColor = Qt::white);

    // Loads `address` (UTF-8, escaped here; http and https only). The
    // placeholder shows until the picture arrives and stays when it cannot
    // be had. `done` runs with whether a picture arrived.
    void setImageUrl(const QString& address, const Image& placeholder = {},
                     std::function<void(bool)> done = {});
    void setImageUrl(const QUrl& url, const Image& placeholder = {}, std::function<void(bool)> done = {});
    // Drops a pending remote load (its result will be ignored).
    void cancelImageLoad();
    QUrl imageUrl() const { return m_url; }

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

    // Escapes a UTF-8 address for the network: keeps what is already
    // escaped, escapes spaces and non-ASCII. Invalid or non-http(s): empty.
    static QUrl remoteUrl(const QString& address);

private:
    Image m_image;
    Image m_highlightedImage;
    bool m_highlighted = false;
    ContentMode m_mode = ContentMode::ScaleToFill;
    bool m_circular = false;
    QUrl m_url;
    quint64 m_generation = 0;
};

} // namespace kit
