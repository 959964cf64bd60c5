#pragma once
// The self-test web page (S10058): the back-end's health self-test in the
// web engine. Its address is asked for on every opening, and again when the
// page is shown again with nothing loaded (left before the address came, or
// the asking failed); after each finished load the page learns the app's
// scheme word ("$GC.AppScheme"), from which it makes links into the app (a
// department's doctors). The
// right button opens the body-map triage (S10001).
//
// Only an absolute http(s) address is loaded; the page may navigate over
// http(s) only, and an in-app link is followed only from the back-end's own
// pages.

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/WebView.h"

#include <QPointer>

namespace triage {

class SelfTestHTMLViewController : public app::PMViewController, public kit::WebViewDelegate {
    Q_OBJECT
public:
    SelfTestHTMLViewController();
    ~SelfTestHTMLViewController() override;

    // The script run after each finished load, for the scheme word `scheme`.
    static QString schemeScript(const QString& scheme);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::WebView* webView() const { return m_webView; }
    kit::Button* triageButton() const { return m_triageButton; }

    bool webViewShouldStartLoad(kit::WebView*, const QUrl& url, NavigationType type) override;
    void webViewDidFinishLoad(kit::WebView* webView) override;

protected:
    void resetForNewVisit() override;

private:
    void loadURL();

    // This visit's web view was handed the page's address.
    bool m_pageGiven = false;
    QPointer<kit::WebView> m_webView;
    QPointer<kit::Button> m_triageButton;
};

} // namespace triage
