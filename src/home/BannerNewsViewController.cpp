/*
 * Creates a web view on each appearance and takes it down after the page has gone, so no page
 * content carries over from one banner to the next.
 */
#include "BannerNewsViewController.h"

#include "LoopImage.h"

#include "kit/ui/ImageView.h"

namespace home {

void BannerNewsViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setEdgesForExtendedLayout(kit::RectEdgeNone);
}

void BannerNewsViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // The view itself starts below the navigation bar (no extended layout).
    m_webView = new kit::WebView(QRectF(QPointF(0, 0), view()->frame().size()), view());
    m_webView->setDelegate(this);
    m_webView->show();
    // Cleared before the banner is looked up, so that an opening without one does not keep an
    // earlier title.
    setTitle(QString());
    const auto banner = kit::unwrap<LoopImage>(parameters().value(QStringLiteral("imgLoop")));
    if (!banner) return;
    setTitle(banner->articleTitle);
    // Addresses from the back-end open only over http(s).
    const QUrl url = kit::ImageView::remoteUrl(banner->articleUrl);
    // An address that remoteUrl turns down comes back empty, and the view then stays blank under
    // the banner's title.
    if (!url.isEmpty()) m_webView->loadUrl(url);
}

void BannerNewsViewController::viewDidDisappear(bool animated) {
    app::PMViewController::viewDidDisappear(animated);
    if (!m_webView) return;
    m_webView->stopLoading();
    // Unset before the deferred deletion, as the view lives on until the event loop runs.
    m_webView->setDelegate(nullptr);
    m_webView->deleteLater();
    m_webView = nullptr;
}

} // namespace home
