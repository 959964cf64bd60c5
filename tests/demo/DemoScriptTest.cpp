// scripts/demo as a newcomer runs it on a machine without a display: ports
// that are taken, the VNC server's address, stopping it with a signal when
// it was started in the background, and a VNC viewer typing Chinese into the
// app.

#include "kit/foundation/Json.h"
#include "kit/testing/Testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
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

// The environment a process started with.
QMap<QString, QString> environmentOf(qint64 pid) {
    QMap<QString, QString> env;
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!pid || !environ.open(QIODevice::ReadOnly)) return env;
    for (const QByteArray& pair : environ.readAll().split('\0')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0) env.insert(QString::fromUtf8(pair.left(eq)), QString::fromUtf8(pair.mid(eq + 1)));
    }
    return env;
}

bool isAlive(qint64 pid) {
    // A child that has exited but not been reaped yet counts as gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

// A VNC viewer as a person uses one, speaking RFB 3.8 itself: no password,
// taps and swipes of the pointer, keys as X keysyms (a character outside
// Latin-1 as 0x01000000 + its code point, as viewers send what their input
// method commits), and the whole screen as a picture.
class VncViewer {
public:
    // Connects and shakes hands: version (3.8, or 3.3 for an older server),
    // security type None, a shared session, the screen's size; then asks
    // for 32-bit pixels, raw.
    bool connect(quint16 port, QString* error) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!m_socket.waitForConnected(5000)) return fail(error, QStringLiteral("no connection"));
        const QByteArray version = read(12);
        if (!version.startsWith("RFB 003.")) return fail(error, QStringLiteral("not an RFB server"));
        if (version.mid(8, 3).toInt() < 8) {
            // An older server (3.3) names the one security type itself.
            write("RFB 003.003\n");
            if (number(read(4)) != 1) return fail(error, QStringLiteral("security type None not offered"));
        } else {
            write("RFB 003.008\n");
            const QByteArray count = read(1);
            const QByteArray types = count.isEmpty() ? QByteArray() : read(quint8(count[0]));
            if (!types.contains('\x01')) return fail(error, QStringLiteral("security type None not offered"));
            write(QByteArray(1, '\x01'));
            if (number(read(4)) != 0) return fail(error, QStringLiteral("security refused"));
        }
        write(QByteArray(1, '\x01'));   // shared
        const QByteArray init = read(24);
        if (init.size() < 24) return fail(error, QStringLiteral("no ServerInit"));
        m_size = QSize(qFromBigEndian<quint16>(init.constData()), qFromBigEndian<quint16>(init.constData() + 2));
        read(int(number(init.mid(20, 4))));   // the desktop's name
        // SetPixelFormat: 32 bits a pixel, depth 24, little-endian true
        // colour, red 16, green 8, blue 0; SetEncodings: raw only.
        write(QByteArray::fromHex("00000000" "20180001" "00ff00ff00ff" "100800" "000000"));
        write(QByteArray::fromHex("0200" "0001" "00000000"));
        return true;
    }
    QSize size() const { return m_size; }

    void key(quint32 keysym) {
        for (char down : {'\x01', '\x00'}) {
            QByteArray event("\x04", 1);
            event += down;
            event += QByteArray(2, '\0');
            event += bigEndian(keysym);
            write(event);
        }
    }
    void type(const QString& text) {
        for (const QChar c : text) key(c.unicode() < 0x100 ? c.unicode() : 0x01000000u + c.unicode());
    }
    void tap(QPoint at) {
        pointer(0, at);
        pointer(1, at);
        pointer(0, at);
    }
    void swipe(QPoint from, QPoint to) {
        pointer(0, from);
        for (int step = 0; step <= 10; ++step) pointer(1, from + (to - from) * step / 10);
        pointer(0, to);
    }

    // The whole screen as it is now; a null image when none came.
    QImage screen() {
        QByteArray request("\x03\x00", 2);
        request += bigEndian16(0) + bigEndian16(0) + bigEndian16(quint16(m_size.width())) + bigEndian16(quint16(m_size.height()));
        write(request);
        QImage image(m_size, QImage::Format_RGB32);
        for (;;) {
            const QByteArray type = read(1);
            if (type.isEmpty()) return {};
            if (type[0] == '\x02') continue;   // bell
            if (type[0] == '\x03') {           // the server's clipboard
                const QByteArray head = read(7);
                read(int(number(head.mid(3, 4))));
                continue;
            }
            if (type[0] != '\x00') return {};
            const int rectangles = qFromBigEndian<quint16>(read(3).constData() + 1);
            for (int i = 0; i < rectangles; ++i) {
                const QByteArray head = read(12);
                if (head.size() < 12 || number(head.mid(8, 4)) != 0) return {};
                const QRect rect(qFromBigEndian<quint16>(head.constData()), qFromBigEndian<quint16>(head.constData() + 2),
                                 qFromBigEndian<quint16>(head.constData() + 4), qFromBigEndian<quint16>(head.constData() + 6));
                const QByteArray pixels = read(rect.width() * rect.height() * 4);
                if (pixels.size() < rect.width() * rect.height() * 4 || !image.rect().contains(rect)) return {};
                for (int row = 0; row < rect.height(); ++row)
                    std::memcpy(image.scanLine(rect.y() + row) + rect.x() * 4, pixels.constData() + row * rect.width() * 4,
                                size_t(rect.width()) * 4);
            }
            return image;
        }
    }

private:
    static bool fail(QString* error, const QString& why) {
        if (error) *error = why;
        return false;
    }
    static quint32 number(const QByteArray& four) { return four.size() == 4 ? qFromBigEndian<quint32>(four.constData()) : ~0u; }
    static QByteArray bigEndian(quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    }
    static QByteArray bigEndian16(quint16 value) {
        QByteArray bytes(2, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    }
    void pointer(int buttons, QPoint at) {
        QByteArray event("\x05", 1);
        event += char(buttons);
        write(event + bigEndian16(quint16(at.x())) + bigEndian16(quint16(at.y())));
    }
    void write(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(5000);
    }
    // `count` bytes, or what came before the server went quiet for 30 s.
    QByteArray read(int count) {
        QByteArray bytes;
        while (bytes.size() < count) {
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(30000)) break;
            bytes += m_socket.read(count - bytes.size());
        }
        return bytes;
    }

    QTcpSocket m_socket;
    QSize m_size;
};

// A point of the screen and the colour a screen shows there.
struct Probe {
    QPoint at;
    QRgb colour;
};

bool shows(const QImage& screen, std::initializer_list<Probe> probes) {
    if (screen.isNull()) return false;
    for (const Probe& probe : probes) {
        const QRgb seen = screen.pixel(probe.at);
        if (std::abs(qRed(seen) - qRed(probe.colour)) > 6 || std::abs(qGreen(seen) - qGreen(probe.colour)) > 6
            || std::abs(qBlue(seen) - qBlue(probe.colour)) > 6)
            return false;
    }
    return true;
}

// The body of a GET on the sandbox's control port.
QByteArray controlGet(quint16 port, const QByteArray& pathAndQuery) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) return {};
    socket.write("GET " + pathAndQuery + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000)) answer += socket.readAll();
    answer += socket.readAll();
    const qsizetype body = answer.indexOf("\r\n\r\n");
    return body < 0 ? QByteArray() : answer.mid(body + 4);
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

    // The demo's app, once it runs: its child running the app's executable.
    qint64 appProcess() const {
        if (!demo) return 0;
        for (qint64 pid : childrenOf(demo->processId()))
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().endsWith(QLatin1String("/patientapp")))
                return pid;
        return 0;
    }

    // Waits until the app runs and a VNC viewer on 127.0.0.1 gets the
    // server's greeting.
    bool appOnVnc(quint16 port) {
        return kit::test::waitUntil([this] { return appProcess() != 0; }, 60000)
               && kit::test::waitUntil(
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

// A signal to the demo, or the app's own end, stops the app, the X server
// with its VNC server and the sandbox.
TEST_F(DemoScriptTest, ServesVncOnLoopbackOnlyAndASignalOrTheAppsEndStopsEverything) {
    constexpr int kAppEnds = 0;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, kAppEnds}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : sig == SIGHUP ? "SIGHUP" : "the app ends");
        Ports ports;
        start(ports);
        ASSERT_TRUE(appOnVnc(ports.vnc)) << demo->readAllStandardError().toStdString();

        const QStringList vncAddresses = listeningAddresses(ports.vnc);
        ASSERT_FALSE(vncAddresses.isEmpty());
        for (const QString& address : vncAddresses) EXPECT_TRUE(isLoopback(address)) << address.toStdString();
        const QString out = QString::fromUtf8(demo->readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("127.0.0.1:%1").arg(ports.vnc))) << out.toStdString();

        const QList<qint64> children = childrenOf(demo->processId());
        EXPECT_EQ(children.size(), 3) << "the sandbox, the X server with its VNC server, and the app";
        if (sig == kAppEnds) ::kill(pid_t(appProcess()), SIGTERM);
        else ::kill(pid_t(demo->processId()), sig);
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
    ASSERT_TRUE(appOnVnc(ports.vnc)) << demo->readAllStandardError().toStdString();
    const QMap<QString, QString> env = environmentOf(appProcess());
    ASSERT_FALSE(env.isEmpty());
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

// The demo has no photo album of its own: its album holds sample pictures
// (the app opens them when the user has no pictures folder).
TEST_F(DemoScriptTest, TheAppsAlbumHoldsSamplePictures) {
    Ports ports;
    start(ports);
    ASSERT_TRUE(appOnVnc(ports.vnc)) << demo->readAllStandardError().toStdString();
    const QString album = environmentOf(appProcess()).value(QStringLiteral("PATIENTAPP_ALBUMFOLDER"));
    EXPECT_EQ(album, dir.path() + QStringLiteral("/album"));
    const QFileInfoList pictures = QDir(album).entryInfoList({QStringLiteral("*.png")}, QDir::Files);
    EXPECT_GE(pictures.size(), 3);
    for (const QFileInfo& picture : pictures) EXPECT_FALSE(QImage(picture.filePath()).isNull()) << picture.fileName().toStdString();
    ::kill(pid_t(demo->processId()), SIGTERM);
    ASSERT_TRUE(demo->waitForFinished(15000));
}

// A patient on a VNC viewer goes from the first-launch guide to the sign-in
// page with the pointer and types a Chinese name as the viewer sends what
// its input method commits: one key event a character, with the
// character's Unicode keysym, back to back. The back-end receives the name
// as the account of the sign-in.
TEST_F(DemoScriptTest, AVncViewerTypesChineseIntoTheApp) {
    Ports ports;
    start(ports);
    ASSERT_TRUE(appOnVnc(ports.vnc)) << demo->readAllStandardError().toStdString();
    VncViewer viewer;
    QString error;
    ASSERT_TRUE(viewer.connect(ports.vnc, &error)) << error.toStdString();
    ASSERT_EQ(viewer.size(), QSize(320, 568));

    const QString output = qEnvironmentVariable("TEST_OUTPUT_DIR", QDir::tempPath());
    QImage screen;
    // Waits until the screen shows what the probes expect; on failure the
    // screen is kept as demo-vnc-<step>.png.
    auto waitFor = [&](const char* step, std::initializer_list<Probe> probes, int ms = 60000) {
        const bool seen = kit::test::waitUntil([&] { return shows(screen = viewer.screen(), probes); }, ms);
        if (!seen) screen.save(output + QStringLiteral("/demo-vnc-%1.png").arg(QLatin1String(step)));
        return seen;
    };
    // A tap that leads on; tapped again when nothing came of it after
    // `patienceMs` (one made while a screen was still going, or the guide
    // still fading, takes no effect), up to a minute in all. Where a second
    // tap would land on something of the screen the first one led to, the
    // patience is the whole minute.
    auto tapUntil = [&](const char* step, QPoint at, std::initializer_list<Probe> probes, int patienceMs) {
        for (int waited = 0; waited < 60000; waited += patienceMs) {
            viewer.tap(at);
            if (waitFor(step, probes, patienceMs)) return true;
        }
        return false;
    };
    const QRgb accent = qRgb(225, 87, 133), white = qRgb(255, 255, 255), signInGround = qRgb(235, 237, 240);

    // The guide's four pages, a dot each at the foot; "立即使用" on the
    // last. Swiped page by page until that one shows.
    ASSERT_TRUE(waitFor("guide", {{{136, 532}, accent}}));
    auto page = [&] {
        for (int dot = 0; dot < 4; ++dot)
            if (shows(screen, {{{136 + 16 * dot, 532}, accent}})) return dot;
        return -1;
    };
    for (int swipes = 0; page() != 3; ++swipes) {
        ASSERT_LT(swipes, 8) << "the guide did not reach its last page";
        const int before = page();
        viewer.swipe({300, 300}, {20, 300});
        kit::test::waitUntil([&] { return (screen = viewer.screen(), page() != before); }, 20000);
    }
    ASSERT_TRUE(waitFor("guide-last", {{{125, 488}, accent}, {{195, 488}, accent}}));
    // "立即使用", then home's personal centre and "我的预约", which opens
    // the sign-in page for nobody signed in.
    ASSERT_TRUE(tapUntil("home", {160, 488}, {{{5, 5}, accent}, {{315, 5}, accent}}, 60000));
    ASSERT_TRUE(tapUntil("centre", {303, 43}, {{{5, 105}, white}, {{5, 150}, white}, {{5, 5}, accent}}, 3000));
    ASSERT_TRUE(tapUntil("sign-in", {100, 94}, {{{5, 300}, signInGround}, {{160, 105}, white}, {{160, 157}, white}}, 3000));

    // A field takes the keys once its text cursor shows (dark, where the
    // placeholder is grey).
    auto focus = [&](const char* step, QRect field) {
        auto cursorShows = [&] {
            screen = viewer.screen();
            if (screen.isNull()) return false;
            int dark = 0;
            for (int y = field.top(); y <= field.bottom(); ++y)
                for (int x = field.left(); x <= field.right(); ++x)
                    if (qGray(screen.pixel(x, y)) < 80) ++dark;
            return dark >= 8;
        };
        for (int waited = 0; waited < 60000; waited += 3000) {
            viewer.tap(field.center());
            if (kit::test::waitUntil(cursorShows, 3000)) return true;
        }
        screen.save(output + QStringLiteral("/demo-vnc-%1.png").arg(QLatin1String(step)));
        return false;
    };
    ASSERT_TRUE(focus("account", QRect(20, 90, 240, 30)));
    viewer.type(QStringLiteral("王五"));
    ASSERT_TRUE(focus("password", QRect(20, 142, 240, 30)));
    viewer.type(QStringLiteral("123456"));
    viewer.tap({160, 246});   // "登录"

    QVariantList logins;
    const bool signedIn = kit::test::waitUntil(
        [&] {
            const auto answer = kit::json::parse(controlGet(ports.control, "/ctl/requests?path=/user/account/login.json"));
            logins = answer ? answer->toMap().value(QStringLiteral("requests")).toList() : QVariantList();
            return !logins.isEmpty();
        },
        60000);
    if (!signedIn) viewer.screen().save(output + QStringLiteral("/demo-vnc-typed.png"));
    ASSERT_TRUE(signedIn) << "no sign-in reached the back-end";
    const auto body = kit::json::parse(logins.first().toMap().value(QStringLiteral("body")).toString().toUtf8());
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->toMap().value(QStringLiteral("loginId")).toString(), QStringLiteral("王五"));
    ::kill(pid_t(demo->processId()), SIGTERM);
    ASSERT_TRUE(demo->waitForFinished(15000));
}

} // namespace
