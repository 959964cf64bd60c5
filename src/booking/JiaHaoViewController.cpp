/*
 * Shows a web page inside the app for two screens that differ in title and in the form flag.
 * pageAddress() builds the address from the "url" page parameter and appends the hospital, app and
 * session values, with the token only where mayCarryToken() allows it. Each push makes a new web
 * view and loads that address, while other appearances keep the page as it is; goBack() takes the
 * view down.
 */
#include "JiaHaoViewController.h"

#include "app/AppBridge.h"
#include "home/Hospital.h"
#include "net/Encoding.h"
#include "session/UserCenter.h"
#include "ui/Theme.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Value.h"
#include "kit/ui/NavigationController.h"

#include <QHostAddress>

namespace booking {

namespace {

QString textParam(const QVariantMap& params, const char* key) {
    const QVariant v = params.value(QLatin1String(key));
    return !v.isValid() || kit::isNull(v) ? QString() : kit::stringValue(v);
}

// The same encoding for the target and each appended value: everything but
// letters, digits and "-._~" escaped.
QString encoded(const QString& text) { return net::Encoding::URLEncodedString(text); }

} // namespace

JiaHaoPageViewController::JiaHaoPageViewController(QString title, bool form) : m_title(std::move(title)), m_form(form) {}

JiaHaoViewController::JiaHaoViewController() : JiaHaoPageViewController(QStringLiteral("加号申请"), true) {}

MyJiaHaoViewController::MyJiaHaoViewController() : JiaHaoPageViewController(QStringLiteral("我的加号申请"), false) {}

bool JiaHaoPageViewController::mayCarryToken(const QUrl& address) {
    if (!app::AppBridge::isBackEndPage(address)) return false;
    if (address.scheme().toLower() == QLatin1String("https")) return true;
    const QHostAddress host(address.host());
    return address.host().toLower() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

QString JiaHaoPageViewController::pageAddress() const {
    const QString url = textParam(parameters(), "url");
    if (url.isEmpty()) return {};
    const QStringList parts = url.split(QStringLiteral("to="));
    // Without a "to=" there is no target to encode; the empty answer makes an invalid QUrl, and
    // viewWillAppear() then loads nothing.
    if (parts.size() < 2) return {};
    const QString head = parts.first() + QStringLiteral("to=");
    QString target = parts.last();
    if (m_form)
        target = QStringLiteral("%1?teamId=%2&intentExpertId=%3")
                     .arg(target, textParam(parameters(), "teamId"), textParam(parameters(), "expertId"));
    // The target's own query is escaped so that it stays one value: "Q?teamId=7&intentExpertId=9"
    // becomes "Q%3FteamId%3D7%26intentExpertId%3D9".
    const QString address = head + encoded(target);
    const auto hospital = home::Hospital::shareInstance();
    const QString hospitalId = hospital ? hospital->hospitalId : QString();
    const QString token = mayCarryToken(QUrl(address)) ? session::UserCenter::shareCenter().authToken() : QString();
    // One arg() call with all values is needed: the address already holds escapes such as "%3F",
    // which chained calls would take for place markers.
    return QStringLiteral("%1&hospitalId=%2&appid=%3&token=%4&needLogin=%5")
        .arg(address, encoded(hospitalId), encoded(kit::Settings::string(QStringLiteral("appId"))), encoded(token),
             encoded(QStringLiteral("false")));
}

void JiaHaoPageViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    setTitle(m_title);
    if (!isPush()) return;
    if (m_webView) m_webView->deleteLater();
    constexpr double top = ui::theme::kTopBarHeight;
    m_webView = new kit::WebView(QRectF(0, top, view()->frame().width(), view()->frame().height() - top), view());
    if (m_form) {
        m_webView->setDelegate(this);
        app::AppBridge::install(m_webView);
    }
    m_webView->show();
    const QUrl address(pageAddress());
    const QString scheme = address.scheme().toLower();
    // Only web addresses open.
    if (address.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
        m_webView->loadUrl(address);
}

void JiaHaoPageViewController::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    // Covered while still on top (a presented screen): showing it again keeps the page.
    if (!m_form) return;
    kit::NavigationController* nav = navigationController();
    if (nav && nav->topViewController().get() == this) setIsPush(false);
}

void JiaHaoPageViewController::goBack() {
    app::PMViewController::goBack();
    if (!m_webView) return;
    m_webView->stopLoading();
    // deleteLater() leaves the view alive until the event loop runs, so it is cut off from this
    // screen first.
    m_webView->setDelegate(nullptr);
    m_webView->deleteLater();
    m_webView = nullptr;
}

} // namespace booking
