#pragma once
// A web page in a view, on Qt WebEngine: load an address or markup, stop,
// go back, run scripts, read the rendered height, and hand the page's
// scripts a named C++ object ("the bridge") after each finished load on an
// allowed page.
//
// Only http(s) addresses (and about:blank) are loaded. The bridge is
// installed only where the allow predicate accepts the page's address; on
// other pages the script side has no channel to it at all.

#include "View.h"

#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <functional>

class QObject;
class QWebChannel;
class QWebEnginePage;
class QWebEngineView;

namespace kit {

class WebView;

class WebViewDelegate {
public:
    enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, Other };
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoad(WebView*, const QUrl& url, NavigationType type) {
        (void)url;
        (void)type;
        return true;
    }
    virtual void webViewDidStartLoad(WebView*) {}
    virtual void webViewDidFinishLoad(WebView*) {}
    virtual void webViewDidFailLoad(WebView*, const QString& error) { (void)error; }
};

class WebView : public View {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    explicit WebView(const QRectF& frame, QWidget* parent = nullptr);
    ~WebView() override;

    WebViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(WebViewDelegate* delegate) { m_delegate = delegate; }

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

    // Gives page scripts `window.<name>` whose methods call `object`'s slots
    // and invokable methods on the main thread. Installed after each
    // finished load where `allow` (if set) accepts the page's address.
    void installBridge(const QString& name, QObject* object);
    void setBridgeAllowed(std::function<bool(const QUrl&)> allow);
    // Whether the page loaded last got the bridge.
    bool isBridgeInstalled() const { return m_bridgeInstalled; }

    QWebEngineView* engineView() const { return m_view; }

    void layoutSubviews() override;

private:
    friend class WebViewPage;
    bool navigationRequested(const QUrl& url, int type, bool mainFrame);
    void loadStarted();
    void loadFinished(bool ok);
    bool bridgeAllowedFor(const QUrl& url) const;
    void applyChannel(const QUrl& url);
    void injectBridge();

    QWebEngineView* m_view;
    QWebEnginePage* m_page;
    QWebChannel* m_channel = nullptr;
    WebViewDelegate* m_delegate = nullptr;
    QString m_bridgeName;
    QPointer<QObject> m_bridgeObject;
    std::function<bool(const QUrl&)> m_allow;
    QUrl m_htmlBase;   // the base of the markup shown, if any
    bool m_loading = false;
    bool m_scrollEnabled = true;
    bool m_bridgeInstalled = false;
    double m_contentHeight = 0;
};

} // namespace kit
