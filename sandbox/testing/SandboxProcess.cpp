/*
 * Launches the sandbox executable as a child process and talks to it over local sockets. start()
 * builds the command line, waits for one line of JSON on the child's standard output and keeps the
 * three ports it names. The URLs, the settings and control() read those ports, so they mean
 * something only between a successful start() and the next stop(). A failed start() and the
 * destructor both go through stop(), which returns the object to its unstarted state. control()
 * writes a plain HTTP request on a blocking socket, and pushLoggedIn() is built on its parsed
 * reply.
 */
#include "SandboxProcess.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"
#include "kit/testing/Testing.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QUrl>

#include <csignal>
#include <sys/prctl.h>

namespace sandbox {

SandboxProcess::SandboxProcess() : SandboxProcess(Options{}) {}

SandboxProcess::SandboxProcess(Options options) : m_options(std::move(options)) {}

// Can block for as long as stop() waits: up to 5 seconds after the terminate request and 2 more
// after a kill.
SandboxProcess::~SandboxProcess() { stop(); }

QString SandboxProcess::executablePath() {
    // The variable read at run time wins over the macro of the same name, which is a string
    // literal fixed when this was built.
    const QString fromEnv = qEnvironmentVariable("SANDBOX_EXECUTABLE");
    return fromEnv.isEmpty() ? QStringLiteral(SANDBOX_EXECUTABLE) : fromEnv;
}

QString SandboxProcess::seedDir() {
    const QString fromEnv = qEnvironmentVariable("SANDBOX_SEED_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(SANDBOX_SEED_DIR) : fromEnv;
}

// Has no built-in fallback, unlike the two paths above: an empty result makes start() fail before
// it creates anything.
QString SandboxProcess::certsDir() const { return qEnvironmentVariable("TEST_CERTS_DIR"); }

QString SandboxProcess::caFile() const { return certsDir() + QStringLiteral("/ca.pem"); }

QString SandboxProcess::baseURL() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_options.plainHttp ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(m_httpsPort);
}

QString SandboxProcess::controlURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_controlPort); }

// False while the child is still in the Starting state, as well as before start() and after an
// exit.
bool SandboxProcess::isRunning() const { return m_process && m_process->state() == QProcess::Running; }

bool SandboxProcess::start(QString* error) {
    // The message is a finished string by the time stop() runs, so callers may build it from
    // m_process, which stop() then destroys.
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        stop();
        return false;
    };
    // A second call on a running sandbox keeps its process, database and ports, and leaves `error`
    // untouched.
    if (isRunning()) return true;
    if (certsDir().isEmpty()) return fail(QStringLiteral("TEST_CERTS_DIR is not set"));
    QString dbPath = m_options.dbPath;
    if (dbPath.isEmpty()) {
        // Held in a member because the folder is removed when this object is destroyed, and the
        // child needs the database file for its whole run.
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) return fail(QStringLiteral("no temporary folder for the database"));
        dbPath = m_dir->filePath(QStringLiteral("sandbox.db"));
    }
    // Port 0 asks for a free port, so several sandboxes can run side by side; the real numbers
    // come back in the ready line.
    QStringList arguments{
        QStringLiteral("--certs"), certsDir(),
        QStringLiteral("--db"), dbPath,
        QStringLiteral("--seed"), seedDir(),
        QStringLiteral("--https-port"), QStringLiteral("0"),
        QStringLiteral("--control-port"), QStringLiteral("0"),
        QStringLiteral("--push-port"), QStringLiteral("0"),
    };
    if (m_options.plainHttp) arguments << QStringLiteral("--plain-http");
    if (!m_options.timeOfDay.isEmpty()) arguments << QStringLiteral("--time-of-day") << m_options.timeOfDay;
    // Appended last, after the options built here.
    arguments << m_options.extraArguments;

    m_process = std::make_unique<QProcess>();
    // The child's error output goes straight to this process's own, while its standard output
    // stays readable here for the ready line.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The sandbox ends with the process that started it, also when that one
    // crashes: a test binary that dies never leaves its sandbox (and the
    // runner waiting on its output) behind.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(executablePath(), arguments);
    if (!m_process->waitForStarted(10000))
        return fail(QStringLiteral("cannot run %1: %2").arg(executablePath(), m_process->errorString()));

    // A sandbox reports its ports once its database is seeded: some seconds
    // on a busy machine, longer in a sanitizer build; one that fails exits.
    QProcess* process = m_process.get();
    // Ends early on either outcome, a complete line or a dead process, so a sandbox that fails at
    // once does not cost the full minute.
    kit::test::waitUntil([process] {
        return process->canReadLine() || process->state() != QProcess::Running;
    }, 60000);
    if (!process->canReadLine()) {
        return fail(process->state() == QProcess::Running
                        ? QStringLiteral("the sandbox did not report its ports in time")
                        : QStringLiteral("the sandbox exited at start (status %1)").arg(process->exitCode()));
    }
    // Text that does not parse gives an empty map, so no port is found in it. A port of 0 counts
    // as not reported, and one such port is enough to fail the start.
    const auto ready = kit::json::parse(process->readLine().trimmed());
    const QVariantMap ports = ready ? ready->toMap() : QVariantMap();
    m_httpsPort = quint16(kit::intValue(ports.value(QStringLiteral("https"))));
    m_controlPort = quint16(kit::intValue(ports.value(QStringLiteral("control"))));
    m_pushPort = quint16(kit::intValue(ports.value(QStringLiteral("push"))));
    if (!m_httpsPort || !m_controlPort || !m_pushPort) return fail(QStringLiteral("unreadable ready line"));
    return true;
}

// May be called at any time and more than once: without a process it only clears the ports and the
// folder.
void SandboxProcess::stop() {
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            // The child gets 5 seconds to end by itself before it is killed. The wait after the
            // kill lets it be reaped before the QProcess object goes.
            if (!m_process->waitForFinished(5000)) {
                m_process->kill();
                m_process->waitForFinished(2000);
            }
        }
        m_process.reset();
    }
    m_httpsPort = m_controlPort = m_pushPort = 0;
    // Comes after the process is gone, because the database in this folder is in use until then. A
    // database at a caller's own dbPath is not touched.
    m_dir.reset();
}

bool SandboxProcess::pushLoggedIn(const QString& userId) const {
    // A failed call leaves the reply's JSON invalid, which turns into an empty list here, so "no
    // answer" and "not logged in" both give false.
    const QVariantList connections =
        control("GET", QStringLiteral("/ctl/push/connections")).json.toMap().value(QStringLiteral("connections")).toList();
    for (const QVariant& c : connections)
        if (c.toMap().value(QStringLiteral("loggedIn")).toBool() && c.toMap().value(QStringLiteral("userId")).toString() == userId)
            return true;
    return false;
}

SandboxProcess::Reply SandboxProcess::control(const QByteArray& method, const QString& pathAndQuery,
                                              const QVariant& json) const {
    Reply reply;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_controlPort);
    if (!socket.waitForConnected(5000)) {
        reply.error = socket.errorString();
        return reply;
    }
    // An invalid QVariant sends no body and no Content-Type, but still a Content-Length of 0.
    const QByteArray body = json.isValid() ? kit::json::serialize(json) : QByteArray();
    // The listed characters stay as they are, so separators keep their meaning and "%20" written
    // by the caller is not encoded twice; a bare space becomes "%20".
    QByteArray request = method + ' ' + QUrl::toPercentEncoding(pathAndQuery, "/?&=%") + " HTTP/1.1\r\n"
                         "Host: 127.0.0.1\r\nConnection: close\r\n";
    if (json.isValid()) request += "Content-Type: application/json\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket.write(request);

    // A reset seeds the database again: seconds on a busy machine, longer
    // in a sanitizer build.
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        // Waits in slices of 200 ms so that the overall limit is checked often. A slice without
        // data ends the loop only if the connection is gone too; a slow answer just goes round
        // again.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(200)
            && socket.state() != QAbstractSocket::ConnectedState)
            break;
        received += socket.readAll();
        const auto headEnd = received.indexOf("\r\n\r\n");
        // The head may arrive in pieces, so everything received so far is searched again on each
        // round.
        if (headEnd < 0) continue;
        const QByteArray head = received.left(headEnd).toLower();
        const auto at = head.indexOf("content-length:");
        // Without a length the body ends when the server closes the connection, which the
        // request's "Connection: close" asks for.
        if (at < 0) continue;
        // The head was lowercased, so any spelling of the header matches. "content-length:" has 15
        // characters: from "content-length: 42" this takes " 42" and trims it to 42.
        const qsizetype length = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        // The 4 is the blank line's "\r\n\r\n": with headEnd 80 and length 42 the answer is
        // complete at 126 bytes.
        if (received.size() >= headEnd + 4 + length) {
            received.truncate(headEnd + 4 + length);
            break;
        }
    }
    received += socket.readAll();
    const auto headEnd = received.indexOf("\r\n\r\n");
    if (!received.startsWith("HTTP/1.") || headEnd < 0) {
        reply.error = QStringLiteral("no answer from the control port");
        return reply;
    }
    // In "HTTP/1.1 200 OK" the status starts at index 9, after the eight characters of the version
    // and a space.
    reply.status = received.mid(9, 3).toInt();
    reply.body = received.mid(headEnd + 4);
    // A body that is not JSON is no error: status and body are still filled, and only `json` stays
    // invalid.
    if (const auto value = kit::json::parse(reply.body)) reply.json = *value;
    return reply;
}

// Reads the key at the moment of the call, so the app's settings must be loaded before it. The
// other options keep their defaults, the 08:30 clock included.
SandboxProcess::Options SandboxProcess::Options::forApp() {
    Options options;
    options.extraArguments = {QStringLiteral("--push-key"), kit::Settings::string(QStringLiteral("pushAESKey"))};
    return options;
}

// Call after start(), since the addresses are built from the current ports.
QVariantMap SandboxProcess::appSettings() const {
    QVariantMap settings{
        {QStringLiteral("baseURL"), baseURL()},
        {QStringLiteral("extraCAFile"), caFile()},
        {QStringLiteral("pushHost"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("pushPort"), int(m_pushPort)},
        {QStringLiteral("storeLookupURL"), baseURL() + QStringLiteral("/store")},
        {QStringLiteral("mapSearchURL"), baseURL() + QStringLiteral("/map/nearby")},
    };
    QFile key(certsDir() + QStringLiteral("/backend_public.b64"));
    const QString backendKey = key.open(QIODevice::ReadOnly) ? QString::fromLatin1(key.readAll().trimmed()) : QString();
    // Left out when the file is missing or empty, so applyToAppSettings() then leaves the app's
    // existing value alone.
    if (!backendKey.isEmpty()) settings.insert(QStringLiteral("backendPublicKey"), backendKey);
    // The payment stand-ins sign with the wallet key made beside the others;
    // the app checks wallet results with its public half.
    QFile wallet(certsDir() + QStringLiteral("/wallet_public.b64"));
    if (wallet.open(QIODevice::ReadOnly))
        settings.insert(QStringLiteral("walletPublicKey"), QString::fromLatin1(wallet.readAll().trimmed()));
    settings.insert(QStringLiteral("payProviderKeyFile"), certsDir() + QStringLiteral("/wallet_private.pem"));
    settings.insert(QStringLiteral("payNotifyURL"), baseURL() + QStringLiteral("/pay/notify"));
    // The providers know the back-end as their merchant by its public key.
    settings.insert(QStringLiteral("payProviderURL"), baseURL() + QStringLiteral("/pay/provider"));
    // Set in every case, unlike "backendPublicKey": without the key file it is an empty string.
    settings.insert(QStringLiteral("payMerchantPublicKey"), backendKey);
    return settings;
}

// Overwrites only the names in the map; other settings keep their values, and nothing here
// restores the old ones.
void SandboxProcess::applyToAppSettings() const {
    const QVariantMap settings = appSettings();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) kit::Settings::set(it.key(), it.value());
}

} // namespace sandbox
