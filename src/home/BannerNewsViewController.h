#pragma once
// The banner web page ("S30034"): the tapped banner's page, titled with the
// banner's title, loaded afresh on every appearance. Opened without a banner
// (parameter "imgLoop") it stays blank.

#include "app/PMViewController.h"
#include "kit/ui/WebView.h"

#include <QPointer>

namespace home {

class BannerNewsViewController : public app::PMViewController, public kit::WebViewDelegate {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    kit::WebView* webView() const { return m_webView; }

private:
    QPointer<kit::WebView> m_webView;
};

} // namespace home
