#pragma once
// The stand-in back-end in one object: the HTTPS API with its checks, the
// GET services and static files beside it, the control port, the push
// server, and the state behind them (database, clock, SMS codes, tokens,
// faults, request log). Everything runs on the main thread, but for the
// work of an answer given to the server's workers (a picture's check).

#include <QHash>
#include <QPair>
#include "ApiRoutes.h"
#include "Database.h"
#include "FaultTable.h"
#include "HttpRoutes.h"
#include "RequestLog.h"
#include "SandboxClock.h"
#include "Sessions.h"
#include "SignVerifier.h"
#include "SmsCodes.h"
#include "UploadStore.h"

#include <QObject>
#include <QTime>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace sandbox {

class HttpServer;
class NearbyPlaces;
class PushServer;

class Sandbox : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString certsDir;                     // server-ec.pem/.key (or server.pem/.key), backend_private.pem
        QString dbPath = QStringLiteral(":memory:");
        QString seedDir;                      // backend.json, db/, static/ ...
        quint16 httpsPort = 0;                // 0: any free port
        quint16 controlPort = 0;
        quint16 pushPort = 0;
        bool plainHttp = false;               // the API without TLS (debugging)
        bool listen = true;                   // false: no sockets (handlers called directly)
        QByteArray pushAesKey;                // 32 ASCII characters, or empty
        bool printSmsCodes = false;           // each SMS code sent also goes to stderr (the demo)
        int tokenIdleMinutes = 120;           // a login token unused this long expires (0: never)
        QTime timeOfDay;                      // valid: the clock starts at this time of today (tests)
    };

    // Switches tests flip through the control port.
    struct Switches {
        bool checkSign = true;
        bool checkHeaders = true;
        bool enforceLowestVersion = false;    // answer -4 below the version record's "lowestVersion"
    };

    explicit Sandbox(Options options, QObject* parent = nullptr);
    ~Sandbox() override;

    bool start(QString* error);
    void stop();

    quint16 httpsPort() const;
    quint16 controlPort() const;
    quint16 pushPort() const;
    QString baseUrl() const;                  // "https://127.0.0.1:<port>", no path
    const Options& options() const { return m_options; }

    ApiRoutes& api() { return m_api; }
    HttpRoutes& services() { return m_services; }
    HttpRoutes& control() { return m_control; }

    Database& db() { return m_db; }
    SandboxClock& clock() { return m_clock; }
    SmsCodes& sms() { return m_sms; }
    Sessions& sessions() { return m_sessions; }
    FaultTable& faults() { return m_faults; }
    RequestLog& requestLog() { return m_log; }
    SignVerifier& signVerifier() { return m_signer; }
    PushServer& push() { return *m_push; }
    NearbyPlaces& nearby() { return *m_nearby; }
    Switches& switches() { return m_switches; }

    // Back-end facts from <seed>/backend.json ("appId", "parentHospitalCode" ...).
    const QVariantMap& config() const { return m_config; }
    QString appId() const;
    QString parentHospitalCode() const;
    // The version record of the version check, and the store lookup's answer.
    QVariantMap& versionRecord() { return m_versionRecord; }
    QVariant& storeAnswer() { return m_storeAnswer; }
    // Files received by the upload path, served back under "/uploads/<name>"
    // until the next reset.
    UploadStore& uploads() { return m_uploads; }

    // A new SMS code for (mobile, type), sent to `phone` (default `mobile`);
    // tooSoon within 60 s of the last, dailyCap past the number's codes a day.
    SmsCodes::Issued issueSmsCode(const QString& mobile, const QString& type, const QString& phone = {});

    // Back to the seeded state: database, clock, switches, faults, log, and
    // whatever registered a reset hook.
    bool reset(QString* error);
    void addResetHook(std::function<void()> hook) { m_resetHooks.push_back(std::move(hook)); }

    // JSON of a file in the seed folder.
    std::optional<QVariant> readSeedJson(const QString& name, QString* error) const;

    // Request entry points of the two HTTP ports. The HTTPS port's server
    // takes answerHttps(), whose answer may still be worked out off the
    // thread (HttpResponse::offThread); handleHttps() answers at once, that
    // work done on the calling thread (in-process tests).
    HttpResponse handleHttps(const HttpRequest& request);
    HttpResponse answerHttps(const HttpRequest& request);
    HttpResponse handleControl(const HttpRequest& request);

private:
    HttpResponse handleApi(const ApiRoute& route, const HttpRequest& request, QVariantMap& entry);
    HttpResponse handleGet(const HttpRequest& request);
    HttpResponse faultAnswer(const Fault& fault) const;
    static void applyTransform(const Fault& fault, HttpResponse& response);
    bool loadSeedState(QString* error);
    void catchUp();
    bool startListening(QString* error);

    Options m_options;
    UploadStore m_uploads;
    ApiRoutes m_api;
    HttpRoutes m_services;
    HttpRoutes m_control;

    Database m_db;
    SandboxClock m_clock;
    SmsCodes m_sms;
    Sessions m_sessions;
    FaultTable m_faults;
    RequestLog m_log;
    SignVerifier m_signer;
    Switches m_switches;
    QVariantMap m_config;
    QVariantMap m_versionRecord;
    QVariant m_storeAnswer;
    std::vector<std::function<void()>> m_resetHooks;

    std::unique_ptr<NearbyPlaces> m_nearby;
    std::unique_ptr<PushServer> m_push;
    HttpServer* m_https = nullptr;
    HttpServer* m_controlServer = nullptr;
};

} // namespace sandbox
