#pragma once
// The usual question to the user: a title, a message and up to two buttons,
// each shown only when it has a title and each with its own callback. A tap
// runs the button's callback, then closes the alert.
//
// Every alert and every press is also written to a record that tests read.

#include <QList>
#include <QString>
#include <functional>

namespace ui {

class VTAlertPopupView;

class VTAlertView {
public:
    using Action = std::function<void()>;

    struct Record {
        QString title;
        QString message;
        QString leftButton;    // null when not shown
        QString rightButton;
        QString pressed;       // the title pressed; null while none
    };

    static VTAlertPopupView* showAlertWithTitle(const QString& title, const QString& message,
                                                const QString& leftButton, const QString& rightButton,
                                                Action leftAction, Action rightAction);

    // --- for tests ---
    static QList<Record> records();
    static void clearRecords();
    // Alerts on screen, bottom to top.
    static QList<VTAlertPopupView*> visibleAlerts();
    // Taps the button of that title on the topmost alert; false when there
    // is no such button.
    static bool pressButton(const QString& title);
    static void reset();

private:
    friend class VTAlertPopupView;
    static void notePress(int record, const QString& title);
    static void noteClosed(VTAlertPopupView* alert);
};

} // namespace ui
