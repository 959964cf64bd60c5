#include "ApplicationMain.h"

#include "Application.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"

#include "PlatformStart.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <memory>

namespace kit {

namespace {
const QString kOpenURLPrefix = QStringLiteral("--open-url=");
} // namespace

ApplicationHost::ApplicationHost(ApplicationMainOptions options, QString channelName)
    : m_options(std::move(options)), m_channel(std::move(channelName)) {}

ApplicationHost::~ApplicationHost() {
    Application& application = Application::shared();
    if (m_delegate && application.delegate() == m_delegate.get()) application.setDelegate(nullptr);
    m_delegate.reset();
}

bool ApplicationHost::start(const QStringList& arguments, std::function<void()> handedOver) {
    QString openedURL;
    for (const QString& arg : arguments)
        if (arg.startsWith(kOpenURLPrefix)) openedURL = arg.mid(kOpenURLPrefix.size());

    const bool first = m_channel.listen([](const QString& url) { Application::shared().handleIncomingURL(url); });
    if (!first && !openedURL.isEmpty()) {
        QPointer<ApplicationHost> self(this);
        m_channel.send(openedURL, [self, openedURL, handedOver = std::move(handedOver)](bool delivered) {
            if (!self) return;
            if (!delivered) self->launch(openedURL);
            else if (handedOver) handedOver();
        });
        return false;
    }
    launch(openedURL);
    return true;
}

void ApplicationHost::launch(const QString& openedURL) {
    if (m_options.makeDelegate) m_delegate = m_options.makeDelegate();
    Application& application = Application::shared();
    application.setDelegate(m_delegate.get());
    if (m_options.tokenSource) application.setTokenSource(m_options.tokenSource);
    application.launch();
    if (!openedURL.isEmpty()) kit::async([openedURL] { Application::shared().handleIncomingURL(openedURL); });

    if (auto* qtApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(qtApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
            Application& a = Application::shared();
            switch (state) {
            case Qt::ApplicationActive: a.enterForeground(); break;
            case Qt::ApplicationInactive: a.resignActive(); break;
            default: a.enterBackground(); break;
            }
        });
        connect(qtApp, &QCoreApplication::aboutToQuit, this, [] { Application::shared().terminate(); });
    }
}

int applicationMain(int argc, char** argv, ApplicationMainOptions options) {
    preparePlatform();
    QApplication qtApp(argc, argv);
    // The system's font list (reading the font configuration) is read on a
    // thread beside the launch while it builds its screens; their first text
    // waits for it there if it is not done by then. It is waited for before
    // the application, and its font database, go.
    const BesideThread fontList([] { QFontDatabase::families(); });
    if (!options.name.isEmpty()) QApplication::setApplicationName(options.name);
    loadQtTranslations(options.language);
    keepVncOnLoopback();
    ApplicationHost host(std::move(options));
    // A URL handed to the instance already running ends this start.
    host.start(QApplication::arguments(), [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}

} // namespace kit
