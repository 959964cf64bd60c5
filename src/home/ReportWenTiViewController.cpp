/*
 * Each appearance puts up the loading text, requests an address and loads it into the web view
 * made in viewDidLoad. The text stays up across both steps: a reply without a usable address takes
 * it down at once, otherwise the web view's finish or failure callback ends it. Replies and
 * callbacks count only while the visit is active.
 */
#include "ReportWenTiViewController.h"

#include "ui/Theme.h"

#include "GetH5ListTask.h"
#include "NewsPages.h"

#include "ui/MixProgressHUD.h"

#include "kit/foundation/Clock.h"

namespace home {

ReportWenTiViewController::ReportWenTiViewController() = default;

ReportWenTiViewController::~ReportWenTiViewController() = default;

void ReportWenTiViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("常见问题"));
    view()->setBackgroundColor(news::pageColor());
    constexpr double top = ui::theme::kTopBarHeight;
    const QSizeF size = view()->frame().size();
    m_webView = new kit::WebView(QRectF(0, top, size.width(), size.height() - top), view());
    m_webView->setDelegate(this);
}

void ReportWenTiViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    ui::MixProgressHUD::show(loadingText());
    // The task is made once and used again on later appearances.
    if (!m_task) m_task = std::make_unique<GetH5ListTask>();
    m_task->startTaskWithParams({{QStringLiteral("abbr"), QStringLiteral("cjwt")}},
                                visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
        const QUrl url = news::webAddress(data);
        if (net::TaskBase::codeAndFlagZero(result) && !url.isEmpty() && m_webView) {
            m_webView->loadUrl(url);
            return;
        }
        // No page to show: the loading text goes and the reason shows.
        ui::MixProgressHUD::dismiss();
        // A reply can succeed and still hold no usable address; its own message would then not
        // explain a failure, so a fixed text is shown.
        const QString message = net::TaskBase::codeAndFlagZero(result) ? QStringLiteral("请求失败")
                                                                        : news::failureMessage(result);
        if (!message.isEmpty()) kit::after(0.3, visit().guard([message] { ui::MixProgressHUD::showError(message); }));
    }));
}

void ReportWenTiViewController::visitDidEnd() {
    if (m_webView) m_webView->stopLoading();
}

void ReportWenTiViewController::webViewDidFinishLoad(kit::WebView*) {
    // A load that ends after the visit must not take down a message that another screen has put
    // up.
    if (visit().isActive()) ui::MixProgressHUD::dismiss();
}

void ReportWenTiViewController::webViewDidFailLoad(kit::WebView*, const QString&) {
    if (visit().isActive()) ui::MixProgressHUD::showError(QStringLiteral("请求失败!"));
}

} // namespace home
