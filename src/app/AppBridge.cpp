/*
 * Carries calls from script in a web page to the native pages. install() ties a bridge to one web
 * view and sets isBackEndPage() as the test of which pages may use it. Each script call that opens
 * something repeats that test through callerAllowed(), then goes through open(), which looks up
 * the screen holding the web view and lets that screen do the navigation. When no screen holds it,
 * the call ends without effect.
 */
#include "AppBridge.h"

#include "PMViewController.h"
#include "PageManager.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Value.h"
#include "kit/ui/WebView.h"

#include <QRegularExpression>

namespace app {

AppBridge::AppBridge(kit::WebView* webView) : QObject(webView), m_webView(webView) {}

// Without a web view this passes, but screen() then finds nobody, so open() still does nothing.
bool AppBridge::callerAllowed() const {
    // The page may have moved on since the bridge was installed.
    return !m_webView || isBackEndPage(m_webView->url());
}

AppBridge* AppBridge::install(kit::WebView* webView) {
    if (!webView) return nullptr;
    auto* bridge = new AppBridge(webView);
    webView->setBridgeAllowed([](const QUrl& url) { return isBackEndPage(url); });
    webView->installBridge(QStringLiteral("AppBridge"), bridge);
    return bridge;
}

QStringList AppBridge::backEndHosts() {
    QStringList hosts;
    const QUrl base(kit::Settings::string(QStringLiteral("baseURL")));
    if (!base.host().isEmpty()) hosts << base.host().toLower();
    const QVariant extra = kit::Settings::value(QStringLiteral("webHosts"));
    QStringList names;
    if (kit::isList(extra)) {
        for (const QVariant& v : extra.toList()) names << v.toString();
    } else {
        static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
        names = extra.toString().split(separators, Qt::SkipEmptyParts);
    }
    // Names are compared in lower case and repeats dropped: "Web1, web2 web1" adds web1 and web2,
    // after the base host.
    for (const QString& name : std::as_const(names)) {
        const QString host = name.trimmed().toLower();
        if (!host.isEmpty() && !hosts.contains(host)) hosts << host;
    }
    return hosts;
}

bool AppBridge::isBackEndPage(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    // The whole host name must match, so a subdomain needs its own entry; the port plays no part.
    return !host.isEmpty() && backEndHosts().contains(host);
}

PMViewController* AppBridge::screen() const {
    if (!m_webView) return nullptr;
    for (const kit::ViewControllerPtr& vc : PageManager::shareInstance()->controllerPool()) {
        auto* candidate = qobject_cast<PMViewController*>(vc.get());
        if (candidate && candidate->isViewLoaded() && candidate->view()->isAncestorOf(m_webView)) return candidate;
    }
    return nullptr;
}

void AppBridge::open(const QString& pageId, const QVariantMap& params) {
    if (PMViewController* asker = screen()) asker->gotoPage(pageId, params);
}

void AppBridge::goDoctorPage() {}

void AppBridge::goDoctorPage(const QVariant& doctorId) {
    // An id that is missing or null stops here, before any parameters are built.
    if (!callerAllowed() || !doctorId.isValid() || kit::isNull(doctorId)) return;
    QVariantMap params{
        {QStringLiteral("doctorId"), doctorId},
        {QStringLiteral("curOrderType"), 1},
        {QStringLiteral("doctorListType"), 2},
    };
    open(QStringLiteral("S30030"), params);
}

void AppBridge::goAddContantPage() {
    if (!callerAllowed()) return;
    open(QStringLiteral("S10023"));
}

} // namespace app
