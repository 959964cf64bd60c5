#include "PlatformStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QTcpServer>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace kit {

namespace {

QtMessageHandler g_previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text == QLatin1String("This plugin does not support createPlatformOpenGLContext!")) return;
    if (g_previousHandler) g_previousHandler(type, context, text);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// The platform's server object opens its socket in a queued call on the
// first turn of the event loop. This filter runs that call itself, then
// reopens the socket on the loopback address at the same port.
class VncLoopbackFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::MetaCall || !receiver->inherits("QVncServer")) return false;
        const QList<QTcpServer*> before = receiver->findChildren<QTcpServer*>();
        // The platform announces the port it opened on all interfaces; the
        // caller prints the loopback address instead. Its messages are kept
        // and shown only when the socket could not be moved.
        QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { s_held.append(text); });
        receiver->event(event);
        qInstallMessageHandler(previous);
        bool moved = false;
        for (QTcpServer* server : receiver->findChildren<QTcpServer*>()) {
            if (before.contains(server) || !server->isListening()) continue;
            const quint16 port = server->serverPort();
            server->close();   // drops anything queued on the wide socket
            if (server->listen(QHostAddress(QHostAddress::LocalHost), port)) {
                moved = true;
            } else {
                std::fprintf(stderr, "VNC: cannot listen on 127.0.0.1:%u: %s\n", unsigned(port),
                             qPrintable(server->errorString()));
            }
        }
        if (!moved)
            for (const QString& text : std::as_const(s_held)) std::fprintf(stderr, "%s\n", qPrintable(text));
        s_held.clear();
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
        return true;
    }

    static inline QStringList s_held;
};

} // namespace

void preparePlatform() {
    // Two allocator arenas for every thread of the process. Without a limit
    // the C library gives each thread that allocates an arena of its own (up
    // to eight a core), and the web engine's threads leave theirs half used
    // once its pages go (2 MiB more at home after the web pages).
    ::mallopt(M_ARENA_MAX, 2);
    // Qt's own event loop rather than GLib's: GLib's wakes itself with a
    // system call for every event posted on the main thread (each view made
    // and shown posts some, 150 before the first frame), Qt's once a turn.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/runtime-%1").arg(::getuid());
        if (QDir().mkpath(dir) && QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
    g_previousHandler = qInstallMessageHandler(quietHandler);
}

void keepVncOnLoopback() {
    if (QGuiApplication::platformName() != QLatin1String("vnc") || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(new VncLoopbackFilter(QCoreApplication::instance()));
}

} // namespace kit
