#pragma once
// The seam between WebView and the web engine. The engine lives in a library
// of its own (kit_webview), loaded when the first web view is made, so that
// starting the app never loads it. Only plain Qt types cross the seam: the
// library links Qt's web engine and nothing of the kit.

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>

class QObject;
class QWidget;

namespace kit {

enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, Other };

// The view side: what the engine reports.
class WebEngineHost {
public:
    virtual bool engineNavigationRequested(const QUrl& url, WebNavigationType type, bool mainFrame) = 0;
    virtual void engineLoadStarted() = 0;
    virtual void engineLoadFinished(bool ok) = 0;
    virtual void engineContentHeightChanged(double height) = 0;
    // A certificate chain the engine could not place: accept it or not.
    virtual bool engineCertificateTrusted(const QList<QSslCertificate>& chain, const QString& host) = 0;
    // The schemes of the app's own links (lower case): the engine asks the
    // host about a page's navigation to one (engineNavigationRequested)
    // and loads nothing from them. Read once, when the first engine is made.
    virtual QStringList engineOwnSchemes() const { return {}; }
    // The font family a page's text takes where the page names none (the
    // app's own, so that digits and Latin letters match its screens);
    // empty: the engine's default.
    virtual QString engineDefaultFontFamily() const { return {}; }

protected:
    ~WebEngineHost() = default;
};

// The engine side: one page in one widget.
class WebEngine {
public:
    virtual ~WebEngine() = default;
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void setHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    virtual bool canGoForward() const = 0;
    virtual void goForward() = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    // `done` (if any) runs on the main thread with the script's value.
    virtual void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
    // The script channel: objects published under names, and whether the
    // page currently has the channel at all.
    virtual void registerObject(const QString& name, QObject* object) = 0;
    virtual void deregisterObject(QObject* object) = 0;
    virtual void setChannelEnabled(bool enabled) = 0;
    virtual bool isChannelEnabled() const = 0;
    // The script that defines QWebChannel in a page (empty when unavailable).
    virtual QString channelScript() const = 0;
};

// The entry points the library exports (C linkage, looked up by name).
using WebEngineFactory = WebEngine* (*)(WebEngineHost* host, QWidget* parent);
inline constexpr const char* kWebEngineFactorySymbol = "kit_create_web_engine";
// With no engine left: lets go of what the pages shared (the profile with its
// caches, storage and network context); the cookies pass to the profile the
// next engine makes. Does nothing while an engine lives.
using WebEngineRelease = void (*)();
inline constexpr const char* kWebEngineReleaseSymbol = "kit_release_web_engine";
// Forgets what pages kept: every cookie (those of the pages now and those
// kept for later pages) and the HTTP cache go, and the profile is retired:
// pages made from now on share a new one, with empty storage; the retired
// one goes with the last page made under it.
using WebEngineClearData = void (*)();
inline constexpr const char* kWebEngineClearDataSymbol = "kit_clear_web_data";

} // namespace kit
