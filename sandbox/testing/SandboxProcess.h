#pragma once
// Runs the sandbox executable for a test: a temporary database, the test
// certificates ($TEST_CERTS_DIR), the seed folder of the source tree and
// free ports. start() waits for its ready line; the destructor stops it.
//
//     sandbox::SandboxProcess backend;
//     ASSERT_TRUE(backend.start());
//     backend.applyToAppSettings();          // after the per-test settings reload
//     backend.control("POST", "/ctl/fault", QVariantMap{{"kind", "drop"}});

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QVariantMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace sandbox {

class SandboxProcess {
public:
    struct Options {
        QString dbPath;                 // empty: a file in a temporary folder
        bool plainHttp = false;
        // The sandbox clock's time of day at start (the hospital's zone):
        // tests book today's sessions whenever they run. Empty: the real time.
        QString timeOfDay = QStringLiteral("08:30");
        QStringList extraArguments;

        // For a sandbox an app of this build talks to: its push server
        // seals frames with the key the app's settings carry.
        static Options forApp();
    };

    struct Reply {
        int status = 0;                 // 0: no answer (connection failed)
        QByteArray body;
        QVariant json;                  // the body read as JSON, invalid when it is not
        QString error;                  // transport error text
        bool ok() const { return status >= 200 && status < 300; }
    };

    SandboxProcess();
    explicit SandboxProcess(Options options);
    ~SandboxProcess();
    SandboxProcess(const SandboxProcess&) = delete;
    SandboxProcess& operator=(const SandboxProcess&) = delete;

    // Starts the process and waits (real time, up to 10 s) for its ports.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;
    qint64 processId() const { return m_process ? m_process->processId() : 0; }

    quint16 httpsPort() const { return m_httpsPort; }
    quint16 controlPort() const { return m_controlPort; }
    quint16 pushPort() const { return m_pushPort; }
    QString baseURL() const;            // "https://127.0.0.1:<port>", no trailing slash
    QString controlURL() const;         // "http://127.0.0.1:<port>"
    QString certsDir() const;
    QString caFile() const;             // ca.pem, for clients that must trust the sandbox

    // A synchronous call on the control port: method, path with query, and
    // a JSON body (none for an invalid QVariant).
    Reply control(const QByteArray& method, const QString& pathAndQuery, const QVariant& json = {}) const;

    // Whether a push connection is logged in for `userId` (/ctl/push/connections).
    bool pushLoggedIn(const QString& userId) const;

    // Points the app at this sandbox: "baseURL", "extraCAFile", "pushHost",
    // "pushPort", "storeLookupURL", "mapSearchURL", "backendPublicKey", and
    // for the payment stand-ins "walletPublicKey", "payProviderKeyFile",
    // "payNotifyURL", "payProviderURL", "payMerchantPublicKey".
    // The app settings that point an app at this sandbox (addresses, CA file,
    // keys), by setting name; applyToAppSettings sets them in this process.
    QVariantMap appSettings() const;
    void applyToAppSettings() const;

    static QString executablePath();
    static QString seedDir();

private:
    Options m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_httpsPort = 0;
    quint16 m_controlPort = 0;
    quint16 m_pushPort = 0;
};

} // namespace sandbox
