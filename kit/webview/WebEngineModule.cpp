// The web engine behind kit::WebView, on Qt WebEngine.

#include "kit/ui/WebEngine.h"

#include <QFile>
#include <QHash>
#include <QNetworkCookie>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <utility>

namespace {

using kit::WebNavigationType;

// Answers every request to the app's own schemes with a failure: their
// links only reach the host, nothing is loaded from them.
class NothingToLoad : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

// The app's own schemes, registered before the first page.
QStringList& ownSchemes() {
    static QStringList schemes;
    return schemes;
}

// The engine learns the app's own schemes before its first page: a scheme
// it knows, with a handler (installed in each profile), reaches the page's
// navigation requests (an unknown one is dropped by the engine before any).
void registerOwnSchemes(const QStringList& schemes) {
    for (const QString& name : schemes) {
        QWebEngineUrlScheme scheme(name.toLatin1());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    ownSchemes() = schemes;
}

// The profile every page shares: off the record (nothing on disk), made with
// the first engine and deleted once the last has gone, which frees its
// caches, storage and network context. The cookies pages set outlive it: they
// are kept here and handed to the next profile.
//
// Cleared (clearData), the profile is retired: the pages made under it keep
// it until they go, and it goes with the last of them; new pages get a new
// profile, which starts with no cookies and empty storage.
class SharedProfile {
public:
    static QWebEngineProfile* get() {
        SharedProfile& s = instance();
        if (!s.m_profile) s.make();
        ++s.m_engines[s.m_profile];
        return s.m_profile;
    }
    static void engineGone(QWebEngineProfile* profile) {
        SharedProfile& s = instance();
        if (--s.m_engines[profile] > 0) return;
        s.m_engines.remove(profile);
        // A retired profile goes with its last page.
        if (profile != s.m_profile) delete profile;
    }
    static void release() {
        SharedProfile& s = instance();
        if (!s.m_profile || s.m_engines.value(s.m_profile) > 0) return;
        QWebEngineProfile* profile = s.m_profile;
        s.m_profile = nullptr;
        QObject::disconnect(profile->cookieStore(), nullptr, nullptr, nullptr);
        delete profile;
    }
    static void clearData() {
        SharedProfile& s = instance();
        s.m_cookies.clear();
        QWebEngineProfile* profile = std::exchange(s.m_profile, nullptr);
        if (!profile) return;
        QObject::disconnect(profile->cookieStore(), nullptr, nullptr, nullptr);
        profile->cookieStore()->deleteAllCookies();
        profile->clearHttpCache();
        if (s.m_engines.value(profile) == 0) delete profile;
    }

private:
    static SharedProfile& instance() {
        static SharedProfile s;
        return s;
    }
    void make() {
        m_profile = new QWebEngineProfile;   // no storage name: off the record
        if (!ownSchemes().isEmpty()) {
            auto* handler = new NothingToLoad(m_profile);
            for (const QString& name : ownSchemes()) m_profile->installUrlSchemeHandler(name.toLatin1(), handler);
        }
        QWebEngineCookieStore* store = m_profile->cookieStore();
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, store, [this](const QNetworkCookie& cookie) {
            forget(cookie);
            m_cookies.append(cookie);
        });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, store,
                         [this](const QNetworkCookie& cookie) { forget(cookie); });
        const QList<QNetworkCookie> kept = m_cookies;
        for (const QNetworkCookie& cookie : kept) store->setCookie(cookie);
    }
    void forget(const QNetworkCookie& cookie) {
        m_cookies.removeIf([&cookie](const QNetworkCookie& c) { return c.hasSameIdentifier(cookie); });
    }

    QWebEngineProfile* m_profile = nullptr;
    QHash<QWebEngineProfile*, int> m_engines;   // pages now, by the profile they were made under
    QList<QNetworkCookie> m_cookies;
};

WebNavigationType navigationType(QWebEnginePage::NavigationType type) {
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return WebNavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted: return WebNavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return WebNavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload: return WebNavigationType::Reload;
    default: return WebNavigationType::Other;
    }
}

// The page: routes navigation requests to the host and keeps the page's
// console to itself.
class Page : public QWebEnginePage {
public:
    Page(kit::WebEngineHost* host, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), m_host(host) {}
    void detach() { m_host = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return m_host && m_host->engineNavigationRequested(url, navigationType(type), isMainFrame);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    kit::WebEngineHost* m_host;
};

class Engine final : public kit::WebEngine {
public:
    Engine(kit::WebEngineHost* host, QWidget* parent) : m_view(new QWebEngineView(parent)), m_profile(SharedProfile::get()) {
        m_page = new Page(host, m_profile, m_view);
        m_view->setPage(m_page);
        m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        m_page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        // Text without a font of its own (a back-end's plain markup) in the
        // app's font: the engine's default serif face would draw its digits.
        if (const QString family = host->engineDefaultFontFamily(); !family.isEmpty()) {
            m_page->settings()->setFontFamily(QWebEngineSettings::StandardFont, family);
            m_page->settings()->setFontFamily(QWebEngineSettings::SansSerifFont, family);
        }
        m_page->setBackgroundColor(Qt::white);
        QObject::connect(m_page, &QWebEnginePage::loadStarted, m_page, [host] { host->engineLoadStarted(); });
        QObject::connect(m_page, &QWebEnginePage::loadFinished, m_page, [host](bool ok) { host->engineLoadFinished(ok); });
        QObject::connect(m_page, &QWebEnginePage::contentsSizeChanged, m_page,
                         [host](const QSizeF& size) { host->engineContentHeightChanged(size.height()); });
        QObject::connect(m_page, &QWebEnginePage::certificateError, m_page, [host](const QWebEngineCertificateError& error) {
            QWebEngineCertificateError e = error;
            if (host->engineCertificateTrusted(e.certificateChain(), e.url().host())) e.acceptCertificate();
            else e.rejectCertificate();
        });
    }
    ~Engine() override {
        // The host is done with the page: nothing of it reaches the host any
        // more, and the view goes with its page now, not with the host's
        // widget tree, so that the profile can go once no page uses it.
        if (m_page) {
            QObject::disconnect(m_page, nullptr, nullptr, nullptr);
            static_cast<Page*>(m_page.data())->detach();
        }
        delete m_view.data();
        SharedProfile::engineGone(m_profile);
    }

    QWidget* widget() override { return m_view; }
    void load(const QUrl& url) override { m_page->load(url); }
    void setHtml(const QString& html, const QUrl& baseUrl) override { m_page->setHtml(html, baseUrl); }
    void stop() override { m_page->triggerAction(QWebEnginePage::Stop); }
    void reload() override { m_page->triggerAction(QWebEnginePage::Reload); }
    bool canGoBack() const override { return m_page->history()->canGoBack(); }
    void goBack() override { m_page->triggerAction(QWebEnginePage::Back); }
    bool canGoForward() const override { return m_page->history()->canGoForward(); }
    void goForward() override { m_page->triggerAction(QWebEnginePage::Forward); }
    QUrl url() const override { return m_page->url(); }
    QString title() const override { return m_page->title(); }

    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) override {
        if (!done) {
            m_page->runJavaScript(script);
            return;
        }
        m_page->runJavaScript(script, [done = std::move(done)](const QVariant& v) { done(v); });
    }

    void registerObject(const QString& name, QObject* object) override {
        if (!m_channel) m_channel = new QWebChannel(m_view);
        m_channel->registerObject(name, object);
    }
    void deregisterObject(QObject* object) override {
        if (m_channel) m_channel->deregisterObject(object);
    }
    void setChannelEnabled(bool enabled) override {
        if (enabled && m_channel && m_page->webChannel() != m_channel) m_page->setWebChannel(m_channel);
        else if (!enabled && m_page->webChannel()) m_page->setWebChannel(nullptr);
    }
    bool isChannelEnabled() const override { return m_channel && m_page->webChannel() == m_channel; }

    QString channelScript() const override {
        static const QString source = [] {
            QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        }();
        return source;
    }

private:
    QPointer<QWebEngineView> m_view;
    QWebEngineProfile* m_profile;
    QPointer<QWebEnginePage> m_page;
    QWebChannel* m_channel = nullptr;
};

} // namespace

extern "C" __attribute__((visibility("default"))) kit::WebEngine* kit_create_web_engine(kit::WebEngineHost* host,
                                                                                        QWidget* parent) {
    static const bool schemesKnown = [host] {
        registerOwnSchemes(host->engineOwnSchemes());
        return true;
    }();
    (void)schemesKnown;
    return new Engine(host, parent);
}

extern "C" __attribute__((visibility("default"))) void kit_release_web_engine() { SharedProfile::release(); }

extern "C" __attribute__((visibility("default"))) void kit_clear_web_data() { SharedProfile::clearData(); }
