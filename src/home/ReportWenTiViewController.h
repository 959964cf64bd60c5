#pragma once
// The common-problems page (S300115, "常见问题"): asks the back-end for the
// address of the route "cjwt" each time it appears and shows that page.

#include "app/PMViewController.h"

#include "kit/ui/WebView.h"

#include <QPointer>
#include <memory>

namespace home {

class GetH5ListTask;

class ReportWenTiViewController : public app::PMViewController, public kit::WebViewDelegate {
    Q_OBJECT
public:
    static QString loadingText() { return QStringLiteral("正在加载..."); }

    ReportWenTiViewController();
    ~ReportWenTiViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::WebView* webView() const { return m_webView; }

    void webViewDidFinishLoad(kit::WebView*) override;
    void webViewDidFailLoad(kit::WebView*, const QString& error) override;

protected:
    // The page's load stops with the visit: its end says nothing over the
    // next screen.
    void visitDidEnd() override;

private:
    QPointer<kit::WebView> m_webView;
    std::unique_ptr<GetH5ListTask> m_task;
};

} // namespace home
