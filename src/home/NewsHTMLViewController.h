#pragma once
// The health-news page as the hospital's own web page: asks the back-end
// for its address and shows it, with a back button that first walks back
// through the page's history.

#include "app/PMViewController.h"

#include "kit/ui/WebView.h"

#include <QPointer>
#include <memory>

namespace home {

class HospitalTask;

class NewsHTMLViewController : public app::PMViewController, public kit::WebViewDelegate {
    Q_OBJECT
public:
    NewsHTMLViewController();
    ~NewsHTMLViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Back in the page's history while it has one, else leaves the page and
    // drops the web view (the next opening makes a new one).
    void goBack() override;

    kit::WebView* webView() const { return m_webView; }

private:
    kit::WebView* ensureWebView();

    QPointer<kit::WebView> m_webView;
    std::unique_ptr<HospitalTask> m_task;
};

} // namespace home
