#pragma once
// What the back-end clients and the version checks show or open. The screens
// layer fills these with the real alert view, system alert, progress view and
// URL opener at start-up; tests fill them with recorders. Each does nothing
// (or the plain default noted) until filled.

#include <QString>
#include <QUrl>
#include <functional>

namespace net {

struct NetUI {
    using Action = std::function<void()>;

    // The app's own alert view: optional title, message, a left (cancel-style)
    // and a right (default-style) button, each shown only when titled; a
    // button runs its action and closes the alert.
    static std::function<void(const QString& title, const QString& message,
                              const QString& leftTitle, const QString& rightTitle,
                              Action leftAction, Action rightAction)>& showAlertView();
    // The system alert with one button that only closes it.
    static std::function<void(const QString& title, const QString& message,
                              const QString& buttonTitle)>& showSystemAlert();
    // The progress view's error and success marks, and its dismissal.
    static std::function<void(const QString& text)>& showError();
    static std::function<void(const QString& text)>& showSuccess();
    static std::function<void()>& dismissProgress();
    // The system's URL opener: whether it can open, and opening. The default
    // answers for http and https and hands them to the desktop.
    static std::function<bool(const QUrl&)>& canOpenURL();
    static std::function<void(const QUrl&)>& openURL();
    // Ends the process (default: exit with the status).
    static std::function<void(int status)>& exitProcess();

    // Opens an address that came from the network: only http and https, and
    // only when the system says it can. True when it was handed on.
    static bool openNetworkAddress(const QString& address);

    // Back to the defaults (tests).
    static void reset();
};

} // namespace net
