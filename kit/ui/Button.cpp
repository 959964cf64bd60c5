/*
 * Shows one title, colour, image and background at a time, chosen from per-state maps by the
 * control's current state. Setting a value or changing state leads to refresh(), which fills the
 * title and image child views and has layoutSubviews() place them. The background and the
 * highlight effects are painted by drawRect() instead. A remote background arrives later in a
 * callback, and m_remoteGeneration tells whether its answer is still wanted.
 */
#include "Button.h"

#include <cmath>

#include "kit/foundation/RemoteImageLoader.h"

#include <QPainter>
#include <QPointer>
#include <QRadialGradient>

namespace kit {

Button::Button(QWidget* parent) : Button(QRectF(), parent) {}

Button::Button(const QRectF& frame, QWidget* parent)
    : Control(frame, parent), m_titleLabel(new Label(this)), m_imageView(new ImageView(this)) {
    m_titleLabel->setFont(systemFont(15));
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncateMiddle);
    m_titleColors.insert(ControlState::Normal, Qt::white);
    m_imageView->setContentMode(ContentMode::Center);
    // The child views have to exist by now, since refresh() writes to them. Inside a constructor
    // its virtual call reaches Button's own layoutSubviews(), not a subclass's.
    refresh();
}

// Takes the current state's value, then the normal one; with neither set the result is a
// default-made T, such as an empty title. state() reports a single state, so a pressed selected
// button reads as Highlighted and needs the extra step below.
template <typename T> T Button::pick(const QMap<ControlState, T>& map) const {
    auto it = map.constFind(state());
    if (it != map.constEnd()) return *it;
    // A highlighted selected button looks selected when it has no highlight.
    if (state() == ControlState::Highlighted && isSelected()) {
        it = map.constFind(ControlState::Selected);
        if (it != map.constEnd()) return *it;
    }
    return map.value(ControlState::Normal);
}

void Button::setTitle(const QString& title, ControlState state) {
    m_titles.insert(state, title);
    refresh();
}

QString Button::title(ControlState state) const {
    return m_titles.contains(state) ? m_titles.value(state) : m_titles.value(ControlState::Normal);
}

void Button::setTitleColor(const QColor& color, ControlState state) {
    m_titleColors.insert(state, color);
    refresh();
}

QColor Button::titleColor(ControlState state) const {
    return m_titleColors.contains(state) ? m_titleColors.value(state) : m_titleColors.value(ControlState::Normal);
}

void Button::setImage(const Image& image, ControlState state) {
    m_images.insert(state, image);
    refresh();
}

Image Button::image(ControlState state) const {
    return m_images.contains(state) ? m_images.value(state) : m_images.value(ControlState::Normal);
}

void Button::setBackgroundImage(const Image& image, ControlState state) {
    if (state == ControlState::Normal) ++m_remoteGeneration;   // a hand-set picture wins
    m_backgrounds.insert(state, image);
    refresh();
}

Image Button::backgroundImage(ControlState state) const {
    return m_backgrounds.contains(state) ? m_backgrounds.value(state) : m_backgrounds.value(ControlState::Normal);
}

void Button::setTitleFont(const QFont& font) {
    m_titleLabel->setFont(font);
    layoutSubviews();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    m_contentInsets = insets;
    layoutSubviews();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    m_titleInsets = insets;
    layoutSubviews();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    m_imageInsets = insets;
    layoutSubviews();
}

void Button::setContentHorizontalAlignment(Qt::Alignment alignment) {
    m_hAlign = alignment & Qt::AlignHorizontal_Mask;
    layoutSubviews();
}

void Button::setShowsTouchWhenHighlighted(bool shows) {
    m_glow = shows;
    update();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts) {
    m_adjustImage = adjusts;
    update();
}

void Button::setBackgroundImageUrl(const QString& address, const Image& placeholder, ControlState state) {
    m_backgrounds.insert(state, placeholder);
    // Counted up even when no load follows, so an earlier request that answers late can't replace
    // this placeholder. If requests 1 and 2 are out and 1 answers last, 1 no longer matches 2 and
    // its picture is dropped.
    const quint64 gen = ++m_remoteGeneration;
    refresh();
    const QUrl url = ImageView::remoteUrl(address);
    RemoteImageLoader* loader = RemoteImageLoader::shared();
    if (url.isEmpty() || !loader) return;
    QPointer<Button> self(this);
    loader->load(url, [self, gen, state](const QImage& img) {
        // The button may be gone when the picture arrives, so self is tested before the generation
        // is read through it.
        if (!self || self->m_remoteGeneration != gen || img.isNull()) return;
        self->m_backgrounds.insert(state, Image(img));
        self->refresh();
    });
}

void Button::stateChanged() { refresh(); }

// The child views are filled first because layoutSubviews() measures what they hold. update() is
// needed as well, since the background is no child view and has to be painted again.
void Button::refresh() {
    m_titleLabel->setText(pick(m_titles));
    m_titleLabel->setTextColor(pick(m_titleColors));
    m_imageView->setImage(pick(m_images));
    layoutSubviews();
    update();
}

// The offered size is not used. The result is image and title side by side plus the content
// insets, and at least as large as the background.
QSizeF Button::sizeThatFits(const QSizeF&) const {
    QSizeF t = m_titleLabel->text().isEmpty() ? QSizeF() : m_titleLabel->sizeThatFits(QSizeF(0, 0));
    QSizeF i = m_imageView->image().size();
    QSizeF s(t.width() + i.width() + m_contentInsets.left + m_contentInsets.right,
             std::max(t.height(), i.height()) + m_contentInsets.top + m_contentInsets.bottom);
    QSizeF bg = pick(m_backgrounds).size();
    return s.expandedTo(bg);
}

void Button::layoutSubviews() {
    QRectF content = QRectF(QPointF(0, 0), frame().size())
                         .adjusted(m_contentInsets.left, m_contentInsets.top, -m_contentInsets.right,
                                   -m_contentInsets.bottom);
    QSizeF img = m_imageView->image().isNull() ? QSizeF() : m_imageView->image().size();
    img = img.boundedTo(content.size());
    const double titleRoom = std::max(0.0, content.width() - img.width() - m_titleInsets.left - m_titleInsets.right);
    QSizeF title;
    if (!m_titleLabel->text().isEmpty()) {
        title = m_titleLabel->sizeThatFits(QSizeF(titleRoom, 0));
        // Whole points: the label's pixels are its frame's edges rounded, and
        // a fractional width could lose most of a pixel and cut the text.
        title.setWidth(std::min(std::ceil(title.width()), titleRoom));
        title.setHeight(std::min(title.height(), content.height()));
    }
    // Image and title are placed as one group. In content 100 wide, an image of 20 and a title of
    // 40 make 60: the group starts 20 from the content's left edge when centred and 40 from it
    // when right-aligned.
    const double total = img.width() + title.width();
    double x = content.left();
    if (m_hAlign & Qt::AlignHCenter) x += (content.width() - total) / 2;
    else if (m_hAlign & Qt::AlignRight) x += content.width() - total;
    QRectF imgRect(x, content.top() + (content.height() - img.height()) / 2, img.width(), img.height());
    QRectF titleRect(x + img.width(), content.top() + (content.height() - title.height()) / 2, title.width(),
                     title.height());
    // These insets move a finished frame by left minus right and top minus bottom without resizing
    // it: left 10 and right 4 move it 6 to the right.
    imgRect.translate(m_imageInsets.left - m_imageInsets.right, m_imageInsets.top - m_imageInsets.bottom);
    titleRect.translate(m_titleInsets.left - m_titleInsets.right, m_titleInsets.top - m_titleInsets.bottom);
    m_imageView->setFrame(imgRect);
    m_titleLabel->setFrame(titleRect);
    m_imageView->setHidden(img.isEmpty());
    m_titleLabel->setHidden(title.isEmpty());
}

void Button::drawRect(QPainter& p, const QRectF& rect) {
    const Image bg = pick(m_backgrounds);
    if (!bg.isNull()) bg.draw(p, rect);
    // A highlighted picture of its own already shows the press, so the dark veil is left out then.
    // A button with text alone gets no veil either.
    const bool ownHighlight = m_backgrounds.contains(ControlState::Highlighted) ||
                              m_images.contains(ControlState::Highlighted);
    if (isHighlighted() && m_adjustImage && !ownHighlight && (!bg.isNull() || !m_imageView->image().isNull())) {
        p.fillRect(rect, QColor(0, 0, 0, 50));
    }
    if (isHighlighted() && m_glow) {
        QRadialGradient g(rect.center(), std::min(rect.width(), rect.height()) / 2);
        g.setColorAt(0, QColor(255, 255, 255, 160));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(rect, g);
    }
}

} // namespace kit
