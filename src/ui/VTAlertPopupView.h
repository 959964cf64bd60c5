#pragma once
// The alert box VTAlertView shows: it dims the window, takes every touch,
// comes in with a short bounce and fades out after a button is tapped.

#include "kit/ui/View.h"

#include <QList>
#include <functional>

namespace kit {
class Button;
class Label;
}

namespace ui {

class VTAlertPopupView : public kit::View {
    Q_OBJECT
public:
    enum class ButtonStyle { Cancel, Default };
    struct ButtonInfo {
        QString title;
        ButtonStyle style;
        kit::Button* button;
    };

    VTAlertPopupView(const QString& title, const QString& message, QWidget* parent = nullptr);

    void addButton(const QString& title, ButtonStyle style, std::function<void()> action);
    QList<ButtonInfo> buttons() const { return m_buttons; }
    QString title() const;
    QString message() const;
    kit::View* box() const { return m_box; }

    // Lays the box out in `bounds` and brings it in.
    void showIn(const QRectF& bounds);
    // Fades out, then goes away.
    void dismiss();
    bool isClosing() const { return m_closing; }

    int recordIndex = -1;

    void layoutSubviews() override;

protected:
    // An alert given no button at all would never close: a tap closes it.
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    kit::View* m_box;
    kit::Label* m_title;
    kit::Label* m_message;
    QList<ButtonInfo> m_buttons;
    bool m_closing = false;
};

} // namespace ui
