#pragma once
// What the back-end's web pages may ask of the application: open a doctor
// page or the add-patient page. Pages reach it as the script global
// "AppBridge" after each load, and only pages served from one of the
// back-end's hosts get it. The screen that shows the page asks for the
// opening, so nothing opens once the person has moved on from it.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include "kit/ui/WebView.h"

namespace app {

class PMViewController;

class AppBridge : public QObject {
    Q_OBJECT
public:
    // `webView`: the view whose page calls; calls made while it shows a page
    // of another host are refused.
    explicit AppBridge(kit::WebView* webView = nullptr);

    // Installs the bridge in `webView` (again after every load) for pages
    // of the back-end's hosts. The bridge lives as long as the web view.
    static AppBridge* install(kit::WebView* webView);

    // The back-end's hosts: that of the "baseURL" setting and those of the
    // "webHosts" setting (a list, or a text separated by commas or blanks).
    static QStringList backEndHosts();
    static bool isBackEndPage(const QUrl& url);

    // Script calls. A call without a doctor id does nothing.
    Q_INVOKABLE void goDoctorPage();
    Q_INVOKABLE void goDoctorPage(const QVariant& doctorId);
    Q_INVOKABLE void goAddContantPage();

private:
    bool callerAllowed() const;
    // The screen whose view holds the web view; nobody when none does.
    PMViewController* screen() const;
    void open(const QString& pageId, const QVariantMap& params = {});

    QPointer<kit::WebView> m_webView;
};

} // namespace app
