#pragma once
// The system alert: a title, a message and buttons over a dimmed window.
// Pressing a button closes the alert and then runs the button's handler.
// Every alert shown is recorded so tests can read it and press a button by
// its title.

#include "View.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace kit {

class Button;
class Label;

struct AlertAction {
    enum class Style { Default, Cancel, Destructive };
    QString title;
    Style style = Style::Default;
    std::function<void()> handler;
};

class AlertController : public View {
    Q_OBJECT
public:
    // What an alert showed, kept after it closed.
    struct Record {
        QString title;
        QString message;
        QStringList buttons;
        QString pressed;   // empty while shown or when closed by code
    };

    AlertController(const QString& title, const QString& message);
    ~AlertController() override;

    // A ready alert with one button, e.g. an empty title and "好".
    static AlertController* make(const QString& title, const QString& message, const QString& buttonTitle,
                                 std::function<void()> handler = {});

    void addAction(const AlertAction& action);
    void addAction(const QString& title, AlertAction::Style style, std::function<void()> handler = {});

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QStringList buttonTitles() const;

    // Shows over `over`'s window (or the active one). The alert deletes
    // itself once closed.
    void show(QWidget* over = nullptr);
    bool isShown() const { return m_shown; }
    // Presses the first button with this title; false if there is none.
    bool pressButton(const QString& title);
    bool pressButton(int index);
    // Closes without running a handler.
    void dismiss();

    // Alerts now on screen, oldest first; the top one last.
    static QList<AlertController*> visibleAlerts();
    static AlertController* topAlert();
    static QList<Record> history();
    // Closes every alert and forgets the history (tests).
    static void resetAll();

    void layoutSubviews() override;

private:
    void close(const QString& pressed);

    QString m_title;
    QString m_message;
    QList<AlertAction> m_actions;
    View* m_box;
    Label* m_titleLabel;
    Label* m_messageLabel;
    QList<Button*> m_buttons;
    QList<View*> m_lines;
    bool m_shown = false;
    int m_record = -1;
};

} // namespace kit
