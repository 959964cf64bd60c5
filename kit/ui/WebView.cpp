#include "WebView.h"

#include "kit/net/TlsTrust.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace kit {

// The page: routes navigation requests to the view and keeps the page's
// console to itself.
class WebViewPage : public QWebEnginePage {
public:
    WebViewPage(WebView* view, QObject* parent) : QWebEnginePage(parent), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return m_view->navigationRequested(url, int(type), isMainFrame);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    WebView* m_view;
};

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

QString channelScript() {
    static const QString source = [] {
        QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    return source;
}

WebViewDelegate::NavigationType navigationType(int type) {
    switch (QWebEnginePage::NavigationType(type)) {
    case QWebEnginePage::NavigationTypeLinkClicked: return WebViewDelegate::NavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted: return WebViewDelegate::NavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return WebViewDelegate::NavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload: return WebViewDelegate::NavigationType::Reload;
    default: return WebViewDelegate::NavigationType::Other;
    }
}
} // namespace

WebView::WebView(QWidget* parent) : WebView(QRectF(), parent) {}

WebView::WebView(const QRectF& frame, QWidget* parent) : View(frame, parent), m_view(new QWebEngineView(this)) {
    m_page = new WebViewPage(this, m_view);
    m_view->setPage(m_page);
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    m_page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    m_page->setBackgroundColor(Qt::white);
    // The engine checks certificates on its own; a chain it cannot place is
    // accepted only when it leads to an authority the network layer trusts
    // (the "extraCAFile" setting) and names the host.
    connect(m_page, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& error) {
        QWebEngineCertificateError e = error;
        if (kit::TlsTrust::chainIsTrusted(e.certificateChain(), e.url().host())) e.acceptCertificate();
        else e.rejectCertificate();
    });
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { loadStarted(); });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) { loadFinished(ok); });
    connect(m_page, &QWebEnginePage::contentsSizeChanged, this, [this](const QSizeF& size) {
        if (size.height() == m_contentHeight) return;
        m_contentHeight = size.height();
        if (onContentHeightChanged) onContentHeightChanged(m_contentHeight);
    });
    m_view->show();
    layoutSubviews();
}

WebView::~WebView() {
    // The page goes first so no callback reaches a half-destroyed view.
    disconnect(m_page, nullptr, this, nullptr);
    m_delegate = nullptr;
}

void WebView::layoutSubviews() { m_view->setGeometry(QRect(QPoint(0, 0), QSizeF(frame().size()).toSize())); }

bool WebView::navigationRequested(const QUrl& url, int type, bool mainFrame) {
    if (!mainFrame) return true;
    const QString scheme = url.scheme().toLower();
    if (!isWebAddress(url) && scheme != QLatin1String("about") && scheme != QLatin1String("data")) return false;
    if (m_delegate && !m_delegate->webViewShouldStartLoad(this, url, navigationType(type))) return false;
    // The channel exists in a page only when its address may have the bridge.
    // Markup loads carry a data: address; loadHtml() decided by its base.
    if (scheme != QLatin1String("data")) {
        m_htmlBase = QUrl();
        applyChannel(url);
    }
    return true;
}

void WebView::applyChannel(const QUrl& url) {
    if (!m_channel) return;
    const bool allowed = bridgeAllowedFor(url);
    if (allowed && m_page->webChannel() != m_channel) m_page->setWebChannel(m_channel);
    else if (!allowed && m_page->webChannel()) m_page->setWebChannel(nullptr);
}

void WebView::loadUrl(const QUrl& url) {
    if (!isWebAddress(url) && url.toString() != QLatin1String("about:blank")) {
        if (m_delegate) m_delegate->webViewDidFailLoad(this, QStringLiteral("unsupported URL"));
        return;
    }
    applyChannel(url);
    m_page->load(url);
}

void WebView::loadHtml(const QString& html, const QUrl& baseUrl) {
    const QUrl base = baseUrl.isValid() ? baseUrl : QUrl(QStringLiteral("about:blank"));
    m_htmlBase = base;
    applyChannel(base);
    m_page->setHtml(html, base);
}

void WebView::stopLoading() { m_page->triggerAction(QWebEnginePage::Stop); }
void WebView::reload() { m_page->triggerAction(QWebEnginePage::Reload); }
bool WebView::canGoBack() const { return m_page->history()->canGoBack(); }
void WebView::goBack() { m_page->triggerAction(QWebEnginePage::Back); }
bool WebView::canGoForward() const { return m_page->history()->canGoForward(); }
void WebView::goForward() { m_page->triggerAction(QWebEnginePage::Forward); }
QUrl WebView::url() const { return m_page->url(); }
QString WebView::title() const { return m_page->title(); }

void WebView::evaluateScript(const QString& script, std::function<void(const QVariant&)> done) {
    QPointer<WebView> self(this);
    // Exceptions stay in the page: the script runs inside try/catch and a
    // throw answers an invalid value.
    const QString wrapped = QStringLiteral("(function(){try{return (0,eval)(%1);}catch(e){return undefined;}})()")
                                .arg(jsString(script));
    m_page->runJavaScript(wrapped, [self, done](const QVariant& result) {
        if (self && done) done(result);
    });
}

double WebView::contentHeight() const { return m_contentHeight; }

void WebView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
    if (!m_loading)
        m_page->runJavaScript(enabled ? QStringLiteral("document.documentElement.style.overflow='';")
                                      : QStringLiteral("document.documentElement.style.overflow='hidden';"));
}

void WebView::installBridge(const QString& name, QObject* object) {
    if (!m_channel) m_channel = new QWebChannel(this);
    if (m_bridgeObject && !m_bridgeName.isEmpty()) m_channel->deregisterObject(m_bridgeObject);
    m_bridgeName = name;
    m_bridgeObject = object;
    m_channel->registerObject(name, object);
}

void WebView::setBridgeAllowed(std::function<bool(const QUrl&)> allow) { m_allow = std::move(allow); }

bool WebView::bridgeAllowedFor(const QUrl& url) const {
    if (!m_bridgeObject) return false;
    return !m_allow || m_allow(url);
}

void WebView::loadStarted() {
    m_loading = true;
    m_bridgeInstalled = false;
    if (m_delegate) m_delegate->webViewDidStartLoad(this);
}

void WebView::loadFinished(bool ok) {
    m_loading = false;
    QPointer<WebView> self(this);
    if (!ok) {
        m_bridgeInstalled = false;
        if (m_delegate) m_delegate->webViewDidFailLoad(this, QStringLiteral("load failed"));
        return;
    }
    if (!m_scrollEnabled) m_page->runJavaScript(QStringLiteral("document.documentElement.style.overflow='hidden';"));
    injectBridge();
    // The rendered height, also where nothing is drawn (headless runs).
    m_page->runJavaScript(QStringLiteral("Math.max(document.documentElement.scrollHeight,"
                                         "document.body?document.body.scrollHeight:0)"),
                          [self](const QVariant& v) {
                              if (!self || !v.isValid()) return;
                              const double h = v.toDouble();
                              if (h <= 0 || h == self->m_contentHeight) return;
                              self->m_contentHeight = h;
                              if (self->onContentHeightChanged) self->onContentHeightChanged(h);
                          });
    if (self && m_delegate) m_delegate->webViewDidFinishLoad(this);
}

void WebView::injectBridge() {
    m_bridgeInstalled = false;
    const QUrl page = m_page->url().scheme() == QLatin1String("data") && m_htmlBase.isValid() ? m_htmlBase : m_page->url();
    if (!m_channel || !bridgeAllowedFor(page) || m_page->webChannel() != m_channel) return;
    const QString source = channelScript();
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
    m_page->runJavaScript(source + init);
    m_bridgeInstalled = true;
}

} // namespace kit
