// scripts/demo as a newcomer runs it on a machine without a display: ports
// that are taken, the VNC server's address, and stopping it with a signal
// when it was started in the background.

#include "kit/testing/Testing.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// A port free now, below the range the kernel hands out for port 0 and for
// outgoing connections: the demo binds it seconds later, and meanwhile the
// suites running beside this one open servers on port 0 and connect out,
// which can take any port of that range (a port 0 probe here was taken so).
quint16 freePort() {
    quint16 low = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
        if (!bounds.isEmpty() && bounds.first().toUInt() > 12000) low = quint16(bounds.first().toUInt());
    }
    static QList<quint16> handedOut;
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = quint16(QRandomGenerator::global()->bounded(10000, int(low)));
        if (handedOut.contains(port)) continue;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::Any, port)) continue;
        handedOut << port;
        return port;
    }
    return 0;
}

struct Ports {
    quint16 https = freePort(), control = freePort(), push = freePort(), vnc = freePort();
};

// The local addresses (hex, as the kernel lists them) of sockets listening
// on `port`.
QStringList listeningAddresses(quint16 port) {
    QStringList found;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& line : lines.mid(1)) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 4 || fields[3] != "0A") continue;   // 0A: listening
            const QList<QByteArray> local = fields[1].split(':');
            if (local.size() == 2 && local[1].toUInt(nullptr, 16) == port) found << QString::fromLatin1(local[0]);
        }
    }
    return found;
}

bool isLoopback(const QString& hexAddress) {
    return hexAddress == QLatin1String("0100007F")                                   // 127.0.0.1
           || hexAddress == QLatin1String("00000000000000000000000001000000")        // ::1
           || hexAddress == QLatin1String("0000000000000000FFFF00000100007F");       // ::ffff:127.0.0.1
}

QList<qint64> childrenOf(qint64 pid) {
    QList<qint64> children;
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& id : file.readAll().simplified().split(' '))
            if (!id.isEmpty()) children << id.toLongLong();
    return children;
}

bool isAlive(qint64 pid) {
    // A child that has exited but not been reaped yet counts as gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

class DemoScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        buildDir = qEnvironmentVariable("PATIENTAPP_BUILD_DIR");
        sourceDir = qEnvironmentVariable("PATIENTAPP_SOURCE_DIR");
        ASSERT_FALSE(buildDir.isEmpty());
        ASSERT_FALSE(sourceDir.isEmpty());
    }
    void TearDown() override {
        if (demo && demo->state() != QProcess::NotRunning) {
            const QList<qint64> children = childrenOf(demo->processId());
            demo->kill();
            for (qint64 pid : children) ::kill(pid_t(pid), SIGKILL);
            demo->waitForFinished(5000);
        }
    }

    void start(const Ports& ports) {
        demo = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("PATIENTAPP_DATA_DIR"));
        env.insert(QStringLiteral("DEMO_DIR"), dir.path());
        env.insert(QStringLiteral("SANDBOX_HTTPS_PORT"), QString::number(ports.https));
        env.insert(QStringLiteral("SANDBOX_CONTROL_PORT"), QString::number(ports.control));
        env.insert(QStringLiteral("SANDBOX_PUSH_PORT"), QString::number(ports.push));
        env.insert(QStringLiteral("VNC_PORT"), QString::number(ports.vnc));
        demo->setProcessEnvironment(env);
        demo->setProcessChannelMode(QProcess::SeparateChannels);
        // The demo starts as from a terminal, whatever this runner ignores
        // or blocks (a runner under nohup, or a script's background job,
        // ignores SIGHUP or SIGINT, and a signal ignored when a shell starts
        // cannot be trapped by it).
        demo->setChildProcessModifier([] {
            for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE, SIGCHLD}) ::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
        });
        demo->start(sourceDir + QStringLiteral("/scripts/demo"), {buildDir});
        ASSERT_TRUE(demo->waitForStarted(5000));
    }

    // Waits until a VNC viewer on 127.0.0.1 gets the server's greeting.
    bool vncAnswers(quint16 port) {
        return kit::test::waitUntil(
            [port] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, port);
                if (!socket.waitForConnected(200) || !socket.waitForReadyRead(500)) return false;
                return socket.readAll().startsWith("RFB ");
            },
            60000);
    }

    QTemporaryDir dir;
    QString buildDir, sourceDir;
    std::unique_ptr<QProcess> demo;
};

TEST_F(DemoScriptTest, ATakenPortStopsTheDemoNamingThePortAndItsVariable) {
    struct Case {
        const char* variable;
        quint16 Ports::*port;
    };
    const Case cases[] = {{"SANDBOX_HTTPS_PORT", &Ports::https},
                          {"SANDBOX_CONTROL_PORT", &Ports::control},
                          {"SANDBOX_PUSH_PORT", &Ports::push},
                          {"VNC_PORT", &Ports::vnc}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        Ports ports;
        QTcpServer squatter;
        ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, ports.*c.port));
        start(ports);
        ASSERT_TRUE(demo->waitForFinished(30000));
        const QString err = QString::fromUtf8(demo->readAllStandardError());
        EXPECT_NE(demo->exitCode(), 0);
        EXPECT_TRUE(err.contains(QStringLiteral("port %1 is taken").arg(ports.*c.port))) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.variable))) << err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/sandbox.ready"))) << "nothing was started";
    }
}

TEST_F(DemoScriptTest, ServesVncOnLoopbackOnlyAndASignalStopsAppAndSandbox) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP");
        Ports ports;
        start(ports);
        ASSERT_TRUE(vncAnswers(ports.vnc)) << demo->readAllStandardError().toStdString();

        const QStringList vncAddresses = listeningAddresses(ports.vnc);
        ASSERT_FALSE(vncAddresses.isEmpty());
        for (const QString& address : vncAddresses) EXPECT_TRUE(isLoopback(address)) << address.toStdString();
        const QString out = QString::fromUtf8(demo->readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("127.0.0.1:%1").arg(ports.vnc))) << out.toStdString();

        const QList<qint64> children = childrenOf(demo->processId());
        EXPECT_EQ(children.size(), 2) << "the sandbox and the app";
        ::kill(pid_t(demo->processId()), sig);
        ASSERT_TRUE(demo->waitForFinished(15000));
        for (qint64 pid : children) EXPECT_FALSE(isAlive(pid)) << "process " << pid << " outlived the demo";
        EXPECT_TRUE(listeningAddresses(ports.vnc).isEmpty());
        EXPECT_TRUE(listeningAddresses(ports.https).isEmpty());
        const QString err = QString::fromUtf8(demo->readAllStandardError());
        EXPECT_FALSE(err.contains(QLatin1String("OpenGL"))) << err.toStdString();
        EXPECT_FALSE(err.contains(QLatin1String("XDG_RUNTIME_DIR"))) << err.toStdString();
    }
}

// The app of the demo gets what its three payment stand-ins need to pay
// against the demo's sandbox, the messaging platform's app "installed".
TEST_F(DemoScriptTest, TheAppIsSetUpToPayWithAllThreeChannels) {
    Ports ports;
    start(ports);
    ASSERT_TRUE(vncAnswers(ports.vnc)) << demo->readAllStandardError().toStdString();
    qint64 app = 0;
    for (qint64 pid : childrenOf(demo->processId())) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("patientapp")) app = pid;
    }
    ASSERT_NE(app, 0);
    QFile environ(QStringLiteral("/proc/%1/environ").arg(app));
    ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
    QMap<QString, QString> env;
    for (const QByteArray& pair : environ.readAll().split('\0')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0) env.insert(QString::fromUtf8(pair.left(eq)), QString::fromUtf8(pair.mid(eq + 1)));
    }
    auto certificate = [this](const char* name) {
        QFile file(dir.path() + QStringLiteral("/certs/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
    };
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(ports.https);
    EXPECT_EQ(env.value(QStringLiteral("PATIENTAPP_MESSAGINGAPPINSTALLED")), QStringLiteral("1"));
    EXPECT_EQ(env.value(QStringLiteral("PATIENTAPP_PAYNOTIFYURL")), base + QStringLiteral("/pay/notify"));
    EXPECT_EQ(env.value(QStringLiteral("PATIENTAPP_PAYPROVIDERURL")), base + QStringLiteral("/pay/provider"));
    EXPECT_EQ(env.value(QStringLiteral("PATIENTAPP_PAYPROVIDERKEYFILE")), dir.path() + QStringLiteral("/certs/wallet_private.pem"));
    EXPECT_FALSE(certificate("backend_public.b64").isEmpty());
    EXPECT_EQ(env.value(QStringLiteral("PATIENTAPP_PAYMERCHANTPUBLICKEY")), certificate("backend_public.b64"));
    EXPECT_EQ(env.value(QStringLiteral("PATIENTAPP_WALLETPUBLICKEY")), certificate("wallet_public.b64"));
    ::kill(pid_t(demo->processId()), SIGTERM);
    ASSERT_TRUE(demo->waitForFinished(15000));
}

} // namespace
