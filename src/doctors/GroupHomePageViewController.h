#pragma once
// An expert group's home page (S30029): the back-end's web page of the group
// in a web view, with the hospital id, the application id, the login token
// and "needLogin" "false" added to its address, and the script bridge
// "AppBridge" through which the page opens a doctor or the add-patient page.
//
// The address is loaded, and the token added, only when it is http(s) on one
// of the back-end's hosts and a user is signed in; the page may navigate only
// over http(s), and only back-end pages get the bridge.

#include "ExpertGroup.h"

#include "app/PMViewController.h"

#include "kit/ui/WebView.h"

#include <QPointer>
#include <QUrl>

class GroupHomePageViewController : public app::PMViewController, public kit::WebViewDelegate {
    Q_OBJECT
public:
    GroupHomePageViewController();

    // The page's address for a group's "url" and the values added to it;
    // empty when the address holds no "to=".
    static QString pageAddress(const QString& teamUrl, const QString& hospitalId, const QString& appId,
                               const QString& token);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void goBack() override;

    kit::WebView* webView() const { return m_webView; }

    bool webViewShouldStartLoad(kit::WebView*, const QUrl& url, NavigationType type) override;
    void webViewDidFinishLoad(kit::WebView* webView) override;

private:
    void dropWebView();

    QPointer<kit::WebView> m_webView;
};
