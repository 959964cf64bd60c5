#pragma once
// A plain check-code form: a tip line, a code field, a submit button and a
// time line, each made on first use. The submit button does nothing; no
// screen fills the tip or the time line.

#include "kit/ui/View.h"

namespace kit {
class Button;
class Label;
class TextField;
}

namespace booking {

class OrderCheckCodeView : public kit::View {
    Q_OBJECT
public:
    explicit OrderCheckCodeView(const QRectF& frame, QWidget* parent = nullptr);

    kit::Label* smsLabel();
    kit::TextField* textField();
    kit::Button* submitButton();
    kit::Label* timeLabel();
    void setSmsLabel(kit::Label* label) { m_smsLabel = label; }
    void setTextField(kit::TextField* field) { m_textField = field; }
    void setSubmitButton(kit::Button* button) { m_submitButton = button; }
    void setTimeLabel(kit::Label* label) { m_timeLabel = label; }

    void submitButtonClicked();

private:
    void makeSubViews();

    kit::Label* m_smsLabel = nullptr;
    kit::TextField* m_textField = nullptr;
    kit::Button* m_submitButton = nullptr;
    kit::Label* m_timeLabel = nullptr;
};

} // namespace booking
