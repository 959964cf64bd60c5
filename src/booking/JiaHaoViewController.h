#pragma once
// The extra-slot web pages: the back-end hands the address of its page and
// the screen shows it after adding the expert team, the hospital, the app id
// and the login token. JiaHaoViewController (S30031, "加号申请") is the
// application form for one expert team and gives the page the "AppBridge"
// script object; MyJiaHaoViewController (S30032, "我的加号申请") lists the
// user's applications. The login token goes only to the back-end's own
// https hosts (plain http only on the loopback sandbox); a missing value is
// sent empty.

#include "app/PMViewController.h"

#include "kit/ui/WebView.h"

#include <QPointer>
#include <QUrl>

namespace booking {

class JiaHaoPageViewController : public app::PMViewController, public kit::WebViewDelegate {
    Q_OBJECT
public:
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void goBack() override;

    kit::WebView* webView() const { return m_webView; }
    // The address the page loads for these parameters; empty when there is
    // nothing to load.
    QString pageAddress() const;
    // Whether `address` may carry the login token.
    static bool mayCarryToken(const QUrl& address);

protected:
    JiaHaoPageViewController(QString title, bool form);

private:
    QString m_title;
    bool m_form;
    QPointer<kit::WebView> m_webView;
};

class JiaHaoViewController : public JiaHaoPageViewController {
    Q_OBJECT
public:
    JiaHaoViewController();
};

class MyJiaHaoViewController : public JiaHaoPageViewController {
    Q_OBJECT
public:
    MyJiaHaoViewController();
};

} // namespace booking
