/*
 * Builds a question card whose labels and buttons are made on first use and then kept as children
 * of the card. The constructor makes both buttons at once, while the labels wait for the setters.
 * The number's width decides where the text starts, so placeContent() runs when the number changes
 * and when the text label is made, and the two setters can be called in either order.
 */
#include "SelfTestView.h"

#include "TriagePages.h"

#include "ui/Theme.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"

#include <algorithm>

namespace triage {

SelfTestView::SelfTestView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    setBackgroundColor(Qt::white);
    setBorderWidth(1);
    setBorderColor(pages::cardBorderColor());
    setCornerRadius(4);
    setClipsToBounds(true);
    btnYes();
    btnNO();
}

kit::Label* SelfTestView::lblNumber() {
    if (!m_lblNumber) {
        // On a card 180 high the number sits at y 40. It has no width until setNumber() measures
        // its text.
        m_lblNumber = new kit::Label(QRectF(20, frame().height() * 2 / 9, 0, 30), this);
        m_lblNumber->setTextColor(pages::headingColor());
        m_lblNumber->setFont(kit::systemFont(22));
        m_lblNumber->show();
    }
    return m_lblNumber;
}

kit::Label* SelfTestView::lblContent() {
    if (!m_lblContent) {
        m_lblContent = new kit::Label(QRectF(), this);
        m_lblContent->setFont(kit::systemFont(17));
        m_lblContent->setLineBreakMode(kit::LineBreakMode::CharWrap);
        m_lblContent->setNumberOfLines(0);
        m_lblContent->show();
        // With no number set yet, this also makes the number label, still 0 wide, so the text
        // starts at x 20.
        placeContent();
    }
    return m_lblContent;
}

kit::Button* SelfTestView::makeButton(const QString& title, double x, bool yes) {
    auto* button = new kit::Button(QRectF(x, frame().height() - 50, 140, 35), this);
    button->setBackgroundColor(ui::theme::accent());
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this, yes] {
        // The delegate is read at the tap, so it can be set after the constructor has made the
        // buttons.
        if (delegate) delegate->selfTestViewDidTapBtnYesOrNO(this, yes);
    }));
    button->show();
    return button;
}

kit::Button* SelfTestView::btnYes() {
    if (!m_btnYes) m_btnYes = makeButton(QStringLiteral("是"), 10, true);
    return m_btnYes;
}

kit::Button* SelfTestView::btnNO() {
    if (!m_btnNO) m_btnNO = makeButton(QStringLiteral("否"), 10 + 140 + 4, false);
    return m_btnNO;
}

void SelfTestView::setNumber(unsigned long number) {
    kit::Label* label = lblNumber();
    const QString text = QStringLiteral("%1.").arg(number);
    label->setText(text);
    const double width = std::min(100.0, kit::TextMeasurer::shared().boundingSize(text, label->font(), 1000).width());
    QRectF frame = label->frame();
    frame.setWidth(width);
    label->setFrame(frame);
    placeContent();
}

void SelfTestView::setContent(const QString& content) { lblContent()->setText(content); }

void SelfTestView::placeContent() {
    if (!m_lblContent) return;
    const double left = lblNumber()->frame().right();
    // With a card of 300 by 180 and a number 10 wide, left is 30 and the text gets 250 by 100: it
    // ends 20 short of the right edge and at y 107.5, above the buttons at 130.
    m_lblContent->setFrame(QRectF(left, 7.5, frame().width() - 20 - left, frame().height() - 80));
}

} // namespace triage
