/*
 * Places the controls of a check-code form at fixed positions. The constructor runs makeSubViews,
 * which calls each lazy getter once, so all four controls exist and are attached when construction
 * ends.
 */
#include "OrderCheckCodeView.h"

#include "util/ImageUtils.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

namespace booking {

OrderCheckCodeView::OrderCheckCodeView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    makeSubViews();
}

void OrderCheckCodeView::makeSubViews() {
    addSubview(smsLabel());
    addSubview(textField());
    addSubview(submitButton());
    addSubview(timeLabel());
}

kit::Label* OrderCheckCodeView::smsLabel() {
    // Made without a parent, because makeSubViews attaches it. That runs only in the constructor,
    // so a label made here later, after setSmsLabel(nullptr), or one passed to the setter is not
    // in the view until the caller adds it. The other three getters work the same way.
    if (!m_smsLabel) m_smsLabel = new kit::Label(QRectF(20, 15, 320, 15));
    return m_smsLabel;
}

kit::TextField* OrderCheckCodeView::textField() {
    if (!m_textField) m_textField = new kit::TextField(QRectF(20, 30, 280, 30));
    return m_textField;
}

kit::Button* OrderCheckCodeView::submitButton() {
    if (!m_submitButton) {
        m_submitButton = new kit::Button(QRectF(20, 90, 280, 30));
        m_submitButton->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_nomol.png")));
        m_submitButton->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_press.png")),
                                           kit::ControlState::Highlighted);
        m_submitButton->setTitleFont(kit::systemFont(15));
        m_submitButton->addAction(kit::ControlEvent::TouchUpInside, [this] { submitButtonClicked(); });
    }
    return m_submitButton;
}

kit::Label* OrderCheckCodeView::timeLabel() {
    if (!m_timeLabel) m_timeLabel = new kit::Label(QRectF(120, 150, 100, 20));
    return m_timeLabel;
}

void OrderCheckCodeView::submitButtonClicked() {}

} // namespace booking
