#include "WebView.h"

#include "MappedFiles.h"

#include "kit/foundation/Clock.h"
#include "kit/net/TlsTrust.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QMetaMethod>
#include <QOpenGLContext>
#include <QPointer>
#include <malloc.h>
#include <mutex>

// Qt's process-wide shared GL context (exported by Qt GUI, not in its public
// headers). The web engine needs it and makes it itself only when it is
// linked into the executable; loaded later, it finds it here.
QOpenGLContext* qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace kit {

namespace {
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A JavaScript string literal holding `text`.
QString jsString(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    QString s = QString::fromUtf8(json.mid(1, json.size() - 2));
    s.replace(QChar(0x2028), QStringLiteral("\\u2028")).replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return s;
}

// The object's own public slots and invokable methods: nothing QObject
// itself offers (deleteLater and the like) reaches a page.
QStringList bridgeMethods(const QObject* object) {
    QStringList names;
    const QMetaObject* mo = object->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.access() != QMetaMethod::Public || m.methodType() == QMetaMethod::Signal) continue;
        const QString name = QString::fromLatin1(m.name());
        if (!names.contains(name)) names << name;
    }
    return names;
}

// The engine library: next to the executable where the app is installed,
// else where this build put it.
struct EngineLibrary {
    std::once_flag once;
    WebEngineFactory factory = nullptr;
    WebEngineRelease release = nullptr;
    WebEngineClearData clearData = nullptr;
    quint64 dataGeneration = 0;   // how many times the web data was cleared
    // What of the mapped files was read in before the library was loaded:
    // the rest came with the engine.
    mappedfiles::Snapshot filesBefore;
    int engines = 0;            // alive now
    WorkId releaseWork = 0;     // the release waiting, if any
};

EngineLibrary& engineLibrary() {
    static EngineLibrary lib;
    return lib;
}

WebEngineFactory engineFactory() {
    EngineLibrary& lib = engineLibrary();
    std::call_once(lib.once, [&lib] {
        QStringList candidates;
        if (QCoreApplication::instance())
            candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libkit_webview.so"));
#ifdef KIT_WEBVIEW_LIBRARY
        candidates << QStringLiteral(KIT_WEBVIEW_LIBRARY);
#endif
        // What the engine sets up when the application starts, done here on
        // first use: contexts share with one made before any page.
        if (!qt_gl_global_share_context()) {
            auto* shared = new QOpenGLContext(QCoreApplication::instance());
            shared->create();
            qt_gl_set_global_share_context(shared);
        }
        // Qt warns that the attribute belongs before the application; here it
        // comes with the shared context already made, which is what it asks.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (previous && !text.startsWith(QLatin1String("Attribute Qt::AA_ShareOpenGLContexts")))
                previous(type, context, text);
        });
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        qInstallMessageHandler(previous);
        QString errors;
        lib.filesBefore = mappedfiles::Snapshot::now();
        for (const QString& path : candidates) {
            if (!QFileInfo::exists(path)) continue;
            QLibrary library(path);
            // The engine stays loaded for the rest of the process.
            library.setLoadHints(QLibrary::PreventUnloadHint);
            if (auto f = reinterpret_cast<WebEngineFactory>(library.resolve(kWebEngineFactorySymbol))) {
                lib.factory = f;
                lib.release = reinterpret_cast<WebEngineRelease>(library.resolve(kWebEngineReleaseSymbol));
                lib.clearData = reinterpret_cast<WebEngineClearData>(library.resolve(kWebEngineClearDataSymbol));
                return;
            }
            errors += library.errorString() + u' ';
        }
        qWarning("kit: the web engine library could not be loaded %s", qPrintable(errors));
    });
    return lib.factory;
}

// Once no engine is left for this long, what the pages shared goes; what
// the engine's threads free as they take that down is handed back this much
// later again.
constexpr double kReleaseDelay = 2.0;
constexpr double kTrimDelay = 5.0;

// What the engine holds once its last page has gone: the pages' profile
// (caches, storage, network context), then the memory the allocator kept of
// what they freed, and the engine library's code and data read in while
// pages showed (some 60 MiB, read from the files again when next needed).
// The engine's own start-up (its threads and services) stays: it cannot be
// made twice in one process.
void handBackMemory() {
    EngineLibrary& lib = engineLibrary();
    lib.releaseWork = 0;
    if (lib.engines > 0) return;
    ::malloc_trim(0);
    lib.filesBefore.dropPagesReadSince();
}

void releaseEngineMemory() {
    EngineLibrary& lib = engineLibrary();
    lib.releaseWork = 0;
    if (lib.engines > 0) return;
    if (lib.release) lib.release();
    lib.releaseWork = Scheduler::instance().schedule(kTrimDelay, [] { handBackMemory(); });
}

void engineMade() {
    EngineLibrary& lib = engineLibrary();
    ++lib.engines;
    if (lib.releaseWork) Scheduler::instance().cancel(lib.releaseWork);
    lib.releaseWork = 0;
}

void engineGone() {
    EngineLibrary& lib = engineLibrary();
    if (--lib.engines > 0) return;
    if (lib.releaseWork) Scheduler::instance().cancel(lib.releaseWork);
    lib.releaseWork = Scheduler::instance().schedule(kReleaseDelay, [] { releaseEngineMemory(); });
}
} // namespace

WebView::WebView(QWidget* parent) : WebView(QRectF(), parent) {}

WebView::WebView(const QRectF& frame, QWidget* parent) : View(frame, parent) {
    ensureEngine();
    layoutSubviews();
}

WebView::~WebView() {
    // A view that is going away calls nobody back: the page's pending script
    // answers come while its engine (or, later, its widget) is destroyed.
    m_scriptLife.renew();
    // The engine goes first so no callback reaches a half-destroyed view.
    setDelegate(nullptr);
    releaseEngine();
}

bool WebView::ensureEngine() {
    if (m_engine) return true;
    WebEngineFactory make = engineFactory();
    if (!make) return false;
    m_engine.reset(make(this, this));
    m_engineDataGeneration = engineLibrary().dataGeneration;
    engineMade();
    m_engine->widget()->show();
    if (m_bridgeObject && !m_bridgeName.isEmpty()) m_engine->registerObject(m_bridgeName, m_bridgeObject);
    layoutSubviews();
    return true;
}

void WebView::releaseEngine() {
    if (!m_engine) return;
    m_engine.reset();
    m_loading = false;
    m_bridgeInstalled = false;
    engineGone();
}

int WebView::liveEngines() { return engineLibrary().engines; }

void WebView::clearWebData() {
    EngineLibrary& lib = engineLibrary();
    // No page was ever made: nothing was kept.
    if (!lib.factory) return;
    ++lib.dataGeneration;
    if (lib.clearData) lib.clearData();
}

void WebView::dropPageOfClearedData() {
    if (m_engine && m_engineDataGeneration != engineLibrary().dataGeneration) releaseEngine();
}

bool WebView::loadEngine() { return engineFactory() != nullptr; }

bool WebView::isEngineLoaded() {
    EngineLibrary& lib = engineLibrary();
    return lib.factory != nullptr;
}

QWidget* WebView::engineView() const { return m_engine ? m_engine->widget() : nullptr; }

void WebView::layoutSubviews() {
    if (m_engine) m_engine->widget()->setGeometry(QRect(QPoint(0, 0), QSizeF(frame().size()).toSize()));
}

namespace {
QStringList& ownSchemeList() {
    static QStringList schemes;
    return schemes;
}
} // namespace

void WebView::setOwnSchemes(const QStringList& schemes) {
    QStringList lower;
    for (const QString& s : schemes)
        if (!s.isEmpty()) lower << s.toLower();
    ownSchemeList() = lower;
}

QStringList WebView::ownSchemes() { return ownSchemeList(); }

bool WebView::engineNavigationRequested(const QUrl& url, WebNavigationType type, bool mainFrame) {
    const QString scheme = url.scheme().toLower();
    if (ownSchemeList().contains(scheme)) {
        if (WebViewDelegate* d = delegate(); d && mainFrame) d->webViewShouldStartLoad(this, url, type);
        return false;
    }
    if (!mainFrame) return true;
    if (!isWebAddress(url) && scheme != QLatin1String("about") && scheme != QLatin1String("data")) return false;
    if (WebViewDelegate* d = delegate(); d && !d->webViewShouldStartLoad(this, url, type)) return false;
    // The channel exists in a page only when its address may have the bridge.
    // Markup loads carry a data: address; loadHtml() decided by its base.
    if (scheme != QLatin1String("data")) {
        m_htmlBase = QUrl();
        applyChannel(url);
    }
    return true;
}

void WebView::applyChannel(const QUrl& url) {
    if (!m_engine || m_bridgeName.isEmpty()) return;
    m_engine->setChannelEnabled(bridgeAllowedFor(url));
}

void WebView::loadUrl(const QUrl& url) {
    if (!isWebAddress(url) && url.toString() != QLatin1String("about:blank")) {
        if (WebViewDelegate* d = delegate()) d->webViewDidFailLoad(this, QStringLiteral("unsupported URL"));
        return;
    }
    dropPageOfClearedData();
    if (!ensureEngine()) {
        if (WebViewDelegate* d = delegate()) d->webViewDidFailLoad(this, QStringLiteral("no web engine"));
        return;
    }
    applyChannel(url);
    m_engine->load(url);
}

void WebView::loadHtml(const QString& html, const QUrl& baseUrl) {
    const QUrl base = baseUrl.isValid() ? baseUrl : QUrl(QStringLiteral("about:blank"));
    dropPageOfClearedData();
    if (!ensureEngine()) {
        if (WebViewDelegate* d = delegate()) d->webViewDidFailLoad(this, QStringLiteral("no web engine"));
        return;
    }
    m_htmlBase = base;
    applyChannel(base);
    m_engine->setHtml(html, base);
}

void WebView::stopLoading() {
    if (m_engine) m_engine->stop();
}
void WebView::reload() {
    if (m_engine) m_engine->reload();
}
bool WebView::canGoBack() const { return m_engine && m_engine->canGoBack(); }
void WebView::goBack() {
    if (m_engine) m_engine->goBack();
}
bool WebView::canGoForward() const { return m_engine && m_engine->canGoForward(); }
void WebView::goForward() {
    if (m_engine) m_engine->goForward();
}
QUrl WebView::url() const { return m_engine ? m_engine->url() : QUrl(); }
QString WebView::title() const { return m_engine ? m_engine->title() : QString(); }

void WebView::evaluateScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (!m_engine) {
        if (done) done(QVariant());
        return;
    }
    // Exceptions stay in the page: the script runs inside try/catch and a
    // throw answers an invalid value.
    const QString wrapped = QStringLiteral("(function(){try{return (0,eval)(%1);}catch(e){return undefined;}})()")
                                .arg(jsString(script));
    if (!done) {
        m_engine->runJavaScript(wrapped, {});
        return;
    }
    // Not a QPointer: it is still set while the view's base destructor
    // deletes the engine's widget, whose page then answers what is pending.
    m_engine->runJavaScript(wrapped, m_scriptLife.guard([done = std::move(done)](const QVariant& result) { done(result); }));
}

double WebView::contentHeight() const { return m_contentHeight; }

void WebView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
    if (!m_loading && m_engine)
        m_engine->runJavaScript(enabled ? QStringLiteral("document.documentElement.style.overflow='';")
                                        : QStringLiteral("document.documentElement.style.overflow='hidden';"),
                                {});
}

void WebView::installBridge(const QString& name, QObject* object) {
    if (m_engine && m_bridgeObject && !m_bridgeName.isEmpty()) m_engine->deregisterObject(m_bridgeObject);
    m_bridgeName = name;
    m_bridgeObject = object;
    if (m_engine) m_engine->registerObject(name, object);
}

void WebView::setBridgeAllowed(std::function<bool(const QUrl&)> allow) { m_allow = std::move(allow); }

bool WebView::bridgeAllowedFor(const QUrl& url) const {
    if (!m_bridgeObject) return false;
    return !m_allow || m_allow(url);
}

void WebView::engineLoadStarted() {
    m_loading = true;
    m_bridgeInstalled = false;
    if (WebViewDelegate* d = delegate()) d->webViewDidStartLoad(this);
}

bool WebView::engineCertificateTrusted(const QList<QSslCertificate>& chain, const QString& host) {
    // The engine checks certificates on its own; a chain it cannot place is
    // accepted only when it leads to an authority the network layer trusts
    // (the "extraCAFile" setting) and names the host.
    return TlsTrust::chainIsTrusted(chain, host);
}

void WebView::engineContentHeightChanged(double height) {
    if (height == m_contentHeight) return;
    m_contentHeight = height;
    if (onContentHeightChanged) onContentHeightChanged(m_contentHeight);
}

void WebView::engineLoadFinished(bool ok) {
    m_loading = false;
    QPointer<WebView> self(this);
    if (!ok) {
        m_bridgeInstalled = false;
        if (WebViewDelegate* d = delegate()) d->webViewDidFailLoad(this, QStringLiteral("load failed"));
        return;
    }
    if (!m_scrollEnabled) m_engine->runJavaScript(QStringLiteral("document.documentElement.style.overflow='hidden';"), {});
    injectBridge();
    // The rendered height, also where nothing is drawn (headless runs).
    m_engine->runJavaScript(QStringLiteral("Math.max(document.documentElement.scrollHeight,"
                                           "document.body?document.body.scrollHeight:0)"),
                            [self](const QVariant& v) {
                                if (!self || !v.isValid()) return;
                                const double h = v.toDouble();
                                if (h <= 0) return;
                                self->engineContentHeightChanged(h);
                            });
    if (WebViewDelegate* d = self ? delegate() : nullptr) d->webViewDidFinishLoad(this);
}

void WebView::injectBridge() {
    m_bridgeInstalled = false;
    const QUrl page = m_engine->url().scheme() == QLatin1String("data") && m_htmlBase.isValid() ? m_htmlBase : m_engine->url();
    if (m_bridgeName.isEmpty() || !bridgeAllowedFor(page) || !m_engine->isChannelEnabled()) return;
    const QString source = m_engine->channelScript();
    if (source.isEmpty()) return;
    // The name is a JavaScript identifier chosen by the app, never by a page.
    const QString init = QStringLiteral(
        "\n;(function(){try{"
        "if(typeof qt==='undefined'||!qt.webChannelTransport)return;"
        "new QWebChannel(qt.webChannelTransport,function(ch){"
        "var o=ch.objects[%1];if(!o)return;var b={};"
        "%2.forEach(function(n){if(typeof o[n]==='function'){b[n]=function(){"
        "try{o[n].apply(o,arguments);}catch(e){}};}});"
        "window[%1]=b;});"
        "}catch(e){}})();")
                             .arg(jsString(m_bridgeName),
                                  QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(bridgeMethods(m_bridgeObject)))
                                                        .toJson(QJsonDocument::Compact)));
    m_engine->runJavaScript(source + init, {});
    m_bridgeInstalled = true;
}

} // namespace kit
