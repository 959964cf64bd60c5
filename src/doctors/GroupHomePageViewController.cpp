/*
 * Shows a team's web page in a web view that is built anew for a pushed showing and torn down by
 * goBack. viewWillAppear installs the bridge, checks the team's address and the login, has
 * pageAddress add the ids and the token, and checks the result again before loading it. Each
 * failed check leaves the web view with nothing loaded. While the page runs, the delegate methods
 * limit navigation by scheme and copy the document's title to the controller.
 */
#include "GroupHomePageViewController.h"

#include "app/AppBridge.h"
#include "home/Hospital.h"
#include "net/Encoding.h"
#include "session/UserCenter.h"
#include "ui/Theme.h"

#include "kit/foundation/Bundle.h"
#include "kit/ui/NavigationController.h"

GroupHomePageViewController::GroupHomePageViewController() = default;

QString GroupHomePageViewController::pageAddress(const QString& teamUrl, const QString& hospitalId,
                                                 const QString& appId, const QString& token) {
    const QStringList parts = teamUrl.split(QStringLiteral("to="));
    if (parts.size() < 2) return QString();
    // The value after "to=" is encoded by itself, so that the parameters appended below belong to
    // the outer address and not to that value.
    const QString base = parts.first() + QStringLiteral("to=") + net::Encoding::URLEncodedString(parts.last());
    // One arg call fills the five places in a single pass; chained calls could take a "%2" inside
    // an encoded value for a place marker.
    return QStringLiteral("%1&hospitalId=%2&appid=%3&token=%4&needLogin=%5")
        .arg(base, net::Encoding::URLEncodedString(hospitalId), net::Encoding::URLEncodedString(appId),
             net::Encoding::URLEncodedString(token), net::Encoding::URLEncodedString(QStringLiteral("false")));
}

void GroupHomePageViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("专家团队首页"));
    setDefaultBackBtn();
}

void GroupHomePageViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Once viewDidDisappear has cleared the flag, a return to the page ends here and the loaded
    // web view stays.
    if (!isPush()) return;
    // Must come before m_webView is overwritten, or the earlier web view would stay in the view
    // with this controller as its delegate.
    dropWebView();
    constexpr double top = ui::theme::kTopBarHeight;
    m_webView = new kit::WebView(QRectF(0, top, view()->frame().width(), view()->frame().height() - top));
    m_webView->setDelegate(this);
    view()->addSubview(m_webView);
    m_webView->show();
    app::AppBridge::install(m_webView);

    const auto group = kit::unwrap<doctors::ExpertGroup>(parameters().value(QStringLiteral("expertGroup")));
    if (!group) return;
    setTitle(QStringLiteral("%1专家团队主页").arg(kit::stringValue(group->teamName)));
    const QString teamUrl = kit::stringValue(group->teamUrl);
    // The token goes only to the back-end's own pages, and only for a
    // signed-in user.
    if (!app::AppBridge::isBackEndPage(QUrl(teamUrl))) return;
    session::UserCenter& center = session::UserCenter::shareCenter();
    if (!center.isLogined()) return;
    const QString address = pageAddress(
        teamUrl, home::Hospital::shareInstance()->hospitalId,
        kit::Settings::string(QStringLiteral("appId"), QStringLiteral("u_xtr_hxzwzza_neenjxrz")), center.authToken());
    if (address.isEmpty()) return;
    const QUrl url(address);
    if (app::AppBridge::isBackEndPage(url)) m_webView->loadUrl(url);
}

bool GroupHomePageViewController::webViewShouldStartLoad(kit::WebView*, const QUrl& url, NavigationType) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || url.toString() == QLatin1String("about:blank");
}

void GroupHomePageViewController::webViewDidFinishLoad(kit::WebView* webView) {
    if (!webView) return;
    // A title that comes back after this page was left, or for a web view
    // of an earlier showing, changes nothing.
    QPointer<kit::WebView> from(webView);
    webView->evaluateScript(QStringLiteral("document.title"), lifetime().guard([this, from](const QVariant& title) {
        // The pointer is null once its web view is destroyed, and differs from m_webView as soon
        // as dropWebView has run.
        if (!from || from != m_webView) return;
        const QString text = title.toString();
        if (!text.isEmpty()) setTitle(text);
    }));
}

void GroupHomePageViewController::goBack() {
    app::PMViewController::goBack();
    dropWebView();
}

void GroupHomePageViewController::dropWebView() {
    if (!m_webView) return;
    m_webView->stopLoading();
    // deleteLater destroys the object only when control is back in the event loop, so the delegate
    // is cleared first to keep callbacks from arriving in between.
    m_webView->setDelegate(nullptr);
    m_webView->hide();
    m_webView->deleteLater();
    m_webView = nullptr;
}

void GroupHomePageViewController::viewDidDisappear(bool animated) {
    app::PMViewController::viewDidDisappear(animated);
    // Still the top of its stack (another stack shown over it or in its
    // place): showing it again keeps the page loaded.
    if (auto* nav = navigationController(); nav && nav->topViewController().get() == this) setIsPush(false);
}
