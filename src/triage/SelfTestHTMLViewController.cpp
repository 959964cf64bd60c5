#include "SelfTestHTMLViewController.h"

#include "DiagnoseTask.h"
#include "TriagePages.h"

#include "app/AppBridge.h"
#include "app/VTAppDelegate.h"
#include "ui/MixProgressHUD.h"

#include "kit/ui/Application.h"
#include "kit/ui/Button.h"

namespace triage {

SelfTestHTMLViewController::SelfTestHTMLViewController() = default;

SelfTestHTMLViewController::~SelfTestHTMLViewController() = default;

QString SelfTestHTMLViewController::schemeScript(const QString& scheme) {
    // The word goes into a quoted script text: quotes and backslashes in a
    // configured word stay text.
    QString quoted = scheme;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QStringLiteral("$GC.AppScheme = '%1';").arg(quoted);
}

void SelfTestHTMLViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("健康自测"));
    view()->setBackgroundColor(pages::pageColor());
    const QSizeF size = view()->frame().size();
    m_webView = new kit::WebView(QRectF(0, 64, size.width(), size.height() - 64), view());
    m_webView->setDelegate(this);
    m_webView->show();

    m_triageButton = new kit::Button(QRectF(0, 0, 64, 30));
    m_triageButton->setTitle(QStringLiteral("智能分诊"));
    m_triageButton->setTitleFont(kit::systemFont(15));
    m_triageButton->setTitleColor(Qt::white);
    m_triageButton->addAction(kit::ControlEvent::TouchUpInside,
                              lifetime().guard([this] { gotoPage(QStringLiteral("S10001")); }));
    setRightBarButton(m_triageButton);
}

void SelfTestHTMLViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Shown again without a push, the page loaded stays; one that has
    // nothing yet (its address was still asked for when the person went on,
    // and leaving cancelled that, or the asking failed) asks again.
    if (isPush() || !m_pageGiven) loadURL();
}

void SelfTestHTMLViewController::resetForNewVisit() {
    // The last visit's page does not show while this one's address is asked
    // for, nor after it failed.
    m_pageGiven = false;
    if (!m_webView) return;
    m_webView->stopLoading();
    m_webView->loadHtml(QString());
}

void SelfTestHTMLViewController::loadURL() {
    ui::MixProgressHUD::show(QString());
    auto task = std::make_shared<DiagnoseTask>();
    task->surveyTaskWithParams({}, visit().guard([this, task](const net::ResultPtr& result, const QVariant& data) {
        ui::MixProgressHUD::dismiss();
        if (net::Result::codeOf(result) != 0 || !result) {
            if (const QString message = pages::failureMessage(result); !message.isEmpty())
                ui::MixProgressHUD::showError(message);
            return;
        }
        // Code 0 with another flag hands over no reply: nothing to load.
        if (!kit::isMap(data)) return;
        const QUrl url = pages::webAddress(kit::stringValue(data.toMap().value(QStringLiteral("url"))));
        if (url.isEmpty()) {
            ui::MixProgressHUD::showError(QStringLiteral("请求失败"));
            return;
        }
        if (!m_webView) return;
        m_pageGiven = true;
        m_webView->loadUrl(url);
    }));
}

bool SelfTestHTMLViewController::webViewShouldStartLoad(kit::WebView* webView, const QUrl& url, NavigationType) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || url.toString() == QLatin1String("about:blank"))
        return true;
    // A link into the app ("<scheme word>://kvtm/<department id>/<name>")
    // goes to the app's own handling of opened addresses.
    const QString text = url.toString(QUrl::FullyEncoded);
    if (webView && text.startsWith(app::VTAppDelegate::urlScheme().toLower() + QStringLiteral("://")) &&
        app::AppBridge::isBackEndPage(webView->url()))
        kit::Application::shared().handleIncomingURL(text);
    return false;
}

void SelfTestHTMLViewController::webViewDidFinishLoad(kit::WebView* webView) {
    if (!webView || webView != m_webView) return;
    webView->evaluateScript(schemeScript(app::VTAppDelegate::urlScheme()));
}

} // namespace triage
