/*
 * Lays out a patient row whose name label, tag and selected background are made on first use. The
 * tag is made outside the row and joins the content view only while the patient is unverified, so
 * the cell itself has to look after it in between. setNameText() and setContactVerified() can be
 * called in either order, as the tag is moved even while it is off the row.
 */
#include "ContactSelectionCell.h"

#include "Theme.h"

#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"

namespace ui {

ContactSelectionCell::ContactSelectionCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {
    setCornerRadius(4);
    setBorderWidth(1);
    setBorderColor(theme::lightGrey());
    setClipsToBounds(true);
    setSelectedBackgroundView(customSelectedBackground());
}

ContactSelectionCell::~ContactSelectionCell() {
    // Off the row the tag has no parent to delete it; on the row that is left to its parent.
    if (m_lblVerified && !m_lblVerified->parent()) delete m_lblVerified;
}

kit::View* ContactSelectionCell::customSelectedBackground() {
    if (!m_customSelectedBackground) {
        m_customSelectedBackground = new kit::View();
        m_customSelectedBackground->setBackgroundColor(theme::chosenCardFill());
        m_customSelectedBackground->setCornerRadius(4);
        m_customSelectedBackground->setBorderWidth(1);
        m_customSelectedBackground->setBorderColor(theme::chosenCardBorder());
        m_customSelectedBackground->setClipsToBounds(true);
    }
    return m_customSelectedBackground;
}

kit::Label* ContactSelectionCell::lblName() {
    if (!m_lblName) {
        m_lblName = new kit::Label(QRectF(10, 13, 0, 20));
        m_lblName->setFont(theme::boldSmallFont());
        m_lblName->setTextColor(theme::textMedium());
        contentView()->addSubview(m_lblName);
    }
    return m_lblName;
}

kit::Label* ContactSelectionCell::lblVerified() {
    if (!m_lblVerified) {
        // Takes the name's line and height; x stays 0 until setNameText() moves the tag behind the
        // name.
        const QRectF name = lblName()->frame();
        m_lblVerified = new kit::Label(QRectF(0, name.y(), 98, name.height()));
        m_lblVerified->setFont(theme::boldSmallFont());
        m_lblVerified->setTextColor(theme::lightGrey());
        m_lblVerified->setText(QStringLiteral("［验证就诊人］"));
    }
    return m_lblVerified;
}

void ContactSelectionCell::setNameText(const QString& text) {
    kit::Label* name = lblName();
    const QRectF f = name->frame();
    // An empty name is not measured and gets width 0, which puts the tag at the name's own x of
    // 10.
    const double width = text.isEmpty() ? 0
        : kit::TextMeasurer::shared()
              .boundingSize(text, name->font(), 1000, f.height(), name->lineBreakMode())
              .width();
    name->setFrame(QRectF(f.x(), f.y(), width, f.height()));
    name->setText(text);
    const QRectF tag = lblVerified()->frame();
    // A name 34 wide starting at x 10 puts the tag at 44.
    lblVerified()->setFrame(QRectF(f.x() + width, tag.y(), tag.width(), tag.height()));
}

void ContactSelectionCell::setContactVerified(bool verified) {
    kit::Label* tag = lblVerified();
    if (verified) {
        // The label is only taken off, not deleted, so a row used again for an unverified patient
        // shows the same one.
        if (tag->superview()) tag->removeFromSuperview();
    } else if (tag->superview() != contentView()) {
        contentView()->addSubview(tag);
        tag->show();
    }
}

} // namespace ui
