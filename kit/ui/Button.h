#pragma once
// A custom-type button: per-state title, title colour, image and background
// image; a title label and an image view laid out with insets; touch-up-
// inside actions. A state without its own value uses the normal one.

#include "Control.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"

#include <QMap>

namespace kit {

class Button : public Control {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);
    explicit Button(const QRectF& frame, QWidget* parent = nullptr);

    void setTitle(const QString& title, ControlState state = ControlState::Normal);
    QString title(ControlState state) const;
    void setTitleColor(const QColor& color, ControlState state = ControlState::Normal);
    QColor titleColor(ControlState state) const;
    void setImage(const Image& image, ControlState state = ControlState::Normal);
    Image image(ControlState state) const;
    void setBackgroundImage(const Image& image, ControlState state = ControlState::Normal);
    Image backgroundImage(ControlState state) const;

    // What shows now.
    QString currentTitle() const { return title(state()); }
    QColor currentTitleColor() const { return titleColor(state()); }
    Image currentImage() const { return image(state()); }
    Image currentBackgroundImage() const { return backgroundImage(state()); }

    // The label and image view the button lays out (font, lines, wrapping).
    Label* titleLabel() const { return m_titleLabel; }
    ImageView* imageView() const { return m_imageView; }
    void setTitleFont(const QFont& font);

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    // Qt::AlignLeft, AlignHCenter or AlignRight for the image-and-title group.
    void setContentHorizontalAlignment(Qt::Alignment alignment);

    // A soft glow over the button while it is touched.
    void setShowsTouchWhenHighlighted(bool shows);
    // Highlighted draws the normal image darker when no highlighted image is
    // set (on by default).
    void setAdjustsImageWhenHighlighted(bool adjusts);

    // Loads a remote picture as the background of `state`, showing the
    // placeholder until it arrives (or for good when it cannot be had).
    void setBackgroundImageUrl(const QString& address, const Image& placeholder,
                               ControlState state = ControlState::Normal);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    void stateChanged() override;

private:
    template <typename T> T pick(const QMap<ControlState, T>& map) const;
    void refresh();

    QMap<ControlState, QString> m_titles;
    QMap<ControlState, QColor> m_titleColors;
    QMap<ControlState, Image> m_images;
    QMap<ControlState, Image> m_backgrounds;
    Label* m_titleLabel;
    ImageView* m_imageView;
    EdgeInsets m_contentInsets, m_titleInsets, m_imageInsets;
    Qt::Alignment m_hAlign = Qt::AlignHCenter;
    bool m_glow = false;
    bool m_adjustImage = true;
    quint64 m_remoteGeneration = 0;
};

} // namespace kit
