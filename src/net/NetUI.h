#pragma once
// What the back-end clients and the version checks show or open. The system
// alert, the URL opener and the process exit default to the platform's; the
// alert view and the progress marks default to the app's own (VTAlertView,
// MixProgressHUD). Tests fill them with recorders.

#include <QString>
#include <QUrl>
#include <functional>

namespace net {

struct NetUI {
    using Action = std::function<void()>;

    // The app's own alert view: optional title, message, a left (cancel-style)
    // and a right (default-style) button, each shown only when titled; a
    // button runs its action and closes the alert (default: a system alert).
    static std::function<void(const QString& title, const QString& message,
                              const QString& leftTitle, const QString& rightTitle,
                              Action leftAction, Action rightAction)>& showAlertView();
    // The system alert with one button that only closes it (default: kit's).
    static std::function<void(const QString& title, const QString& message,
                              const QString& buttonTitle)>& showSystemAlert();
    // The progress view's error and success marks, and its dismissal.
    static std::function<void(const QString& text)>& showError();
    static std::function<void(const QString& text)>& showSuccess();
    static std::function<void()>& dismissProgress();
    // The system's URL opener: whether it can open, and opening (default:
    // the application object's).
    static std::function<bool(const QUrl&)>& canOpenURL();
    static std::function<void(const QUrl&)>& openURL();
    // Ends the process (default: the application object's exit).
    static std::function<void(int status)>& exitProcess();

    // Opens an address that came from the network: only http and https, and
    // only when the system says it can. True when it was handed on.
    static bool openNetworkAddress(const QString& address);

    // The system alert telling the user the account has signed in on another
    // device, one second after the reply that said so.
    static void alertSignedInElsewhere();

    // Back to the defaults (tests).
    static void reset();
};

} // namespace net
