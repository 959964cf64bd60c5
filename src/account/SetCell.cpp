/*
 * Builds the two kinds of row the settings pages use. A SetCell is filled from outside through its
 * labels, laid out by the row's current size and arrow, and cleared in prepareForReuse before it
 * serves another row. A SetBtnCell holds one button, and a tap runs whatever action was set last.
 */
#include "SetCell.h"

#include "ui/Theme.h"

#include "kit/ui/Button.h"
#include "kit/ui/Image.h"

SetCell::SetCell() : kit::TableViewCell(Style::Default, identifier()) {
    // The row itself is the white panel, under the arrow too.
    setPanelShown(true);
    contentView()->setBackgroundColor(Qt::transparent);
    m_nameLabel = new kit::Label(QRectF(), contentView());
    m_nameLabel->setFont(ui::theme::bodyFont());
    m_nameLabel->setTextColor(ui::theme::textStrong());
    m_contentLabel = new kit::Label(QRectF(), contentView());
    m_contentLabel->setFont(ui::theme::smallFont());
    m_contentLabel->setTextColor(ui::theme::grey());
    m_contentLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Undoes what a row may have changed. The registration-date row hides the panel and writes to
// textLabel, and both would otherwise show up in the next row using this cell.
void SetCell::prepareForReuse() {
    kit::TableViewCell::prepareForReuse();
    m_nameLabel->setText(QString());
    m_contentLabel->setText(QString());
    textLabel()->setText(QString());
    setAccessoryType(AccessoryType::None);
    setSelectionStyle(SelectionStyle::Default);
    setPanelShown(true);
}

void SetCell::setPanelShown(bool shown) { setBackgroundColor(shown ? QColor(Qt::white) : QColor(Qt::transparent)); }

void SetCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    if (!m_nameLabel || !m_contentLabel) return;
    const QSizeF size = contentView()->frame().size();
    // Without an arrow the value ends 15 from the content's edge, with one 5: content 300 wide and
    // an arrow give a value 165 wide, ending at 295.
    const double right = accessoryType() == AccessoryType::None ? 15 : 5;
    m_nameLabel->setFrame(QRectF(15, 0, 120, size.height()));
    m_contentLabel->setFrame(QRectF(130, 0, size.width() - 130 - right, size.height()));
}

SetBtnCell::SetBtnCell() : kit::TableViewCell(Style::Default, identifier()) {
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    m_mBtn = new kit::Button(QRectF(), contentView());
    m_mBtn->setTitleFont(ui::theme::mainButtonFont());
    m_mBtn->setTitleColor(Qt::white);
    // The handler is added once and reads m_action at tap time, so setAction can replace the
    // action without stacking a second one. An unset action does nothing.
    m_mBtn->addAction(kit::ControlEvent::TouchUpInside, [this] {
        if (m_action) m_action();
    });
    m_mLabel = new kit::Label(QRectF(), contentView());
    m_mLabel->setHidden(true);
    setButtonImages();
}

void SetBtnCell::setAction(const QString& title, std::function<void()> action) {
    m_mBtn->setTitle(title);
    m_action = std::move(action);
}

void SetBtnCell::setButtonImages() {
    m_mBtn->setBackgroundImage(kit::Image::stretchableNamed(QStringLiteral("bigbtn_nomol.png")));
    m_mBtn->setBackgroundImage(kit::Image::stretchableNamed(QStringLiteral("bigbtn_press.png")),
                               kit::ControlState::Highlighted);
}

// The images are set again after the base class has handled the selection, so the button keeps its
// own look.
void SetBtnCell::setSelected(bool selected, bool animated) {
    kit::TableViewCell::setSelected(selected, animated);
    setButtonImages();
}

void SetBtnCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    if (!m_mBtn) return;
    // Measured on the whole cell: a 320 by 48 row gives a 290 by 32 button.
    const QSizeF size = frame().size();
    m_mBtn->setFrame(QRectF(15, 8, size.width() - 30, size.height() - 16));
}
