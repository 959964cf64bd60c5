/*
 * Asks for a page address on each fresh opening and loads the answer into a web view that is made
 * on demand. The view lives from viewWillAppear until goBack leaves the page, so m_webView can be
 * null at other times and is tested before use. The reply and its delayed message are guarded by
 * the visit they were asked in.
 */
#include "NewsHTMLViewController.h"

#include "HospitalTask.h"
#include "NewsPages.h"

#include "ui/MixProgressHUD.h"

#include "kit/foundation/Clock.h"

namespace home {

NewsHTMLViewController::NewsHTMLViewController() = default;

NewsHTMLViewController::~NewsHTMLViewController() = default;

void NewsHTMLViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(news::title());
    view()->setBackgroundColor(news::pageColor());
    setEdgesForExtendedLayout(kit::RectEdgeNone);
    // Its own back button, also as the first screen of a stack.
    setDefaultBackBtn();
}

kit::WebView* NewsHTMLViewController::ensureWebView() {
    if (!m_webView) {
        m_webView = new kit::WebView(QRectF(QPointF(0, 0), view()->frame().size()), view());
        m_webView->setDelegate(this);
    }
    return m_webView;
}

void NewsHTMLViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Coming back from a screen opened on top is no push, so the web page and its history stay as
    // they were.
    if (!isPush()) return;
    ensureWebView();
    if (!m_task) m_task = std::make_unique<HospitalTask>();
    m_task->articleTaskWithParams({{QStringLiteral("type"), 0}}, visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
        // Code and flag are read as numbers: "0" and 0 are both a success.
        if (net::TaskBase::codeAndFlagZero(result) && data.isValid()) {
            const QUrl url = news::webAddress(data);
            if (!url.isEmpty() && m_webView) m_webView->loadUrl(url);
            return;
        }
        const QString message = news::failureMessage(result);
        if (!message.isEmpty()) kit::after(0.3, visit().guard([message] { ui::MixProgressHUD::showError(message); }));
    }));
}

void NewsHTMLViewController::goBack() {
    if (m_webView && m_webView->canGoBack()) {
        m_webView->goBack();
        return;
    }
    app::PMViewController::goBack();
    if (m_webView) {
        // The dropped view may still finish its load before it goes.
        m_webView->setDelegate(nullptr);
        m_webView->removeFromSuperview();
        m_webView->deleteLater();
        // deleteLater only deletes once control is back in the event loop, so the pointer is
        // cleared by hand; otherwise ensureWebView could hand out the dropped view.
        m_webView = nullptr;
    }
}

} // namespace home
