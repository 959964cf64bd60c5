#pragma once
// A web page in a view: load an address or markup, stop,
// go back, run scripts, read the rendered height, and hand the page's
// scripts a named C++ object ("the bridge") after each finished load on an
// allowed page.
//
// Only http(s) addresses (and about:blank) are loaded. The bridge is
// installed only where the allow predicate accepts the page's address; on
// other pages the script side has no channel to it at all.
//
// The engine (Qt WebEngine) sits in a library of its own that is loaded
// when the first web view is made; where it cannot be loaded, every load
// fails with a message.

#include "View.h"
#include "WebEngine.h"

#include "kit/foundation/Lifetime.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>

#include <memory>

class QObject;

namespace kit {

class WebView;

class WebViewDelegate {
public:
    using NavigationType = WebNavigationType;
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoad(WebView*, const QUrl& url, NavigationType type) {
        (void)url;
        (void)type;
        return true;
    }
    virtual void webViewDidStartLoad(WebView*) {}
    virtual void webViewDidFinishLoad(WebView*) {}
    virtual void webViewDidFailLoad(WebView*, const QString& error) { (void)error; }

private:
    friend class WebView;
    // Ends with the delegate: a web view whose delegate has ended (a screen
    // gone while its page still loads) tells nobody.
    Lifetime m_delegateLife;
};

class WebView : public View, private WebEngineHost {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    explicit WebView(const QRectF& frame, QWidget* parent = nullptr);
    ~WebView() override;

    // Null once the delegate that was set has ended.
    WebViewDelegate* delegate() const { return m_delegateAlive ? m_delegate : nullptr; }
    void setDelegate(WebViewDelegate* delegate) {
        m_delegate = delegate;
        m_delegateAlive = delegate ? delegate->m_delegateLife.token() : Lifetime::Token();
    }

    // Loads an http(s) address; anything else fails with a message.
    void loadUrl(const QUrl& url);
    // Shows markup. Without a base its address is about:blank and it can
    // reach nothing relative.
    void loadHtml(const QString& html, const QUrl& baseUrl = {});
    void stopLoading();
    void reload();
    bool isLoading() const { return m_loading; }
    bool canGoBack() const;
    void goBack();
    bool canGoForward() const;
    void goForward();
    QUrl url() const;
    QString title() const;

    // Runs a script in the page; `done` gets its result on the main thread
    // (an invalid QVariant when it threw).
    void evaluateScript(const QString& script, std::function<void(const QVariant&)> done = {});

    // Height of the rendered page, known after a load finished.
    double contentHeight() const;
    std::function<void(double)> onContentHeightChanged;

    // Off: the page does not scroll (its height is read instead).
    void setScrollEnabled(bool enabled);
    bool isScrollEnabled() const { return m_scrollEnabled; }

    // The app's own URL schemes ("myapp"): a page's link to one is never
    // loaded; the delegate's webViewShouldStartLoad hears of it (its answer
    // does not matter) and decides what it does in the app. Set before the
    // first web view is made.
    static void setOwnSchemes(const QStringList& schemes);
    static QStringList ownSchemes();

    // Gives page scripts `window.<name>` whose methods call `object`'s slots
    // and invokable methods on the main thread. Installed after each
    // finished load where `allow` (if set) accepts the page's address.
    void installBridge(const QString& name, QObject* object);
    void setBridgeAllowed(std::function<bool(const QUrl&)> allow);
    // Whether the page loaded last got the bridge.
    bool isBridgeInstalled() const { return m_bridgeInstalled; }

    // Lets the page go with everything the engine holds for it; the view
    // stays and shows nothing until its next load, which makes a new page
    // (the bridge, if installed, comes with it). Once no web view has a page
    // left, the engine gives back what the pages shared, a moment later.
    void releaseEngine();
    // Web views that have a page now, in this process.
    static int liveEngines();
    // Forgets what every page kept (an account's session ended): cookies,
    // storage and cache. Pages shown now stay as they are; each web view
    // makes a new page at its next load, which sees nothing of the earlier
    // pages' data.
    static void clearWebData();

    // The engine's widget; null where the engine could not be loaded or the
    // page was let go.
    QWidget* engineView() const;
    // Loads the engine library now (once); false where it cannot be loaded.
    static bool loadEngine();
    // Whether the engine library is loaded in this process.
    static bool isEngineLoaded();

    void layoutSubviews() override;

private:
    bool engineNavigationRequested(const QUrl& url, WebNavigationType type, bool mainFrame) override;
    void engineLoadStarted() override;
    void engineLoadFinished(bool ok) override;
    void engineContentHeightChanged(double height) override;
    bool engineCertificateTrusted(const QList<QSslCertificate>& chain, const QString& host) override;
    QStringList engineOwnSchemes() const override { return ownSchemes(); }
    QString engineDefaultFontFamily() const override { return systemFont(15).family(); }
    bool ensureEngine();
    bool bridgeAllowedFor(const QUrl& url) const;
    void applyChannel(const QUrl& url);
    void injectBridge();

    // A page made before the web data was last cleared is not loaded into
    // again (its profile holds the data cleared).
    void dropPageOfClearedData();

    std::unique_ptr<WebEngine> m_engine;
    quint64 m_engineDataGeneration = 0;   // the web data's generation the page was made in
    WebViewDelegate* m_delegate = nullptr;   // read through delegate()
    Lifetime::Token m_delegateAlive;
    QString m_bridgeName;
    QPointer<QObject> m_bridgeObject;
    std::function<bool(const QUrl&)> m_allow;
    QUrl m_htmlBase;   // the base of the markup shown, if any
    bool m_loading = false;
    bool m_scrollEnabled = true;
    bool m_bridgeInstalled = false;
    double m_contentHeight = 0;
    // Script answers reach their callers only while this lives (ended first
    // thing in the destructor).
    Lifetime m_scriptLife;
};

} // namespace kit
