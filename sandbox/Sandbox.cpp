/*
 * Answers the requests of the HTTPS and control ports from one shared set of state. An HTTPS
 * request first lets the areas catch up with the clock, then takes a fault if one is due, and
 * otherwise goes to an API route, a service or a static file; the fault's change and the log entry
 * come once the answer is there. API requests pass the header, signature, body, version and
 * session checks in that order before their handler runs. start() loads the seed, the database and
 * the keys before it listens, and reset() reloads the seed state with the sockets left open.
 */
#include "Sandbox.h"

#include "HttpServer.h"
#include "NearbyPlaces.h"
#include "Area.h"
#include "PushServer.h"
#include "Routes.h"
#include "StaticFiles.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <cstdio>
#include <exception>
#include <string>

namespace sandbox {

namespace {

const QString kCode = QStringLiteral("code");
const QString kFlag = QStringLiteral("flag");
const QString kMessage = QStringLiteral("message");

HttpResponse envelope(const ApiReply& reply) { return HttpResponse::json(reply.body()); }

// The exception's text goes to stderr only; the client gets a 500 with fixed words.
HttpResponse handlerFailed(const QString& path, const char* what) {
    std::fprintf(stderr, "sandbox: handler of %s failed: %s\n", qPrintable(path), what);
    return HttpResponse::error(500, QStringLiteral("handler failed"));
}

// The answer of a handler's reply, in its envelope; a reply still to be
// worked out off the thread (ApiReply::later) is put in it once it is there.
HttpResponse answerOf(const QString& path, const std::function<ApiReply()>& handler) {
    ApiReply reply;
    try {
        reply = handler();
    } catch (const std::exception& e) {
        return handlerFailed(path, e.what());
    }
    if (!reply.offThread) return envelope(reply);
    // The work gives back a closure instead of a response. That closure calls answerOf() again
    // with `finish` as the handler, so an exception from `finish`, or a reply that needs
    // off-thread work once more, takes the same path as the first.
    return HttpResponse::later([work = std::move(reply.offThread), path]() -> HttpResponse::Finish {
        try {
            return [finish = work(), path] { return answerOf(path, finish); };
        } catch (const std::exception& e) {
            // The text is copied into a string because the exception is gone by the time the
            // returned closure runs.
            return [path, what = std::string(e.what())] { return handlerFailed(path, what.c_str()); };
        }
    });
}

// The API's TLS set-up: server-ec.pem/.key (a P-256 key: a handshake's
// signature costs a small part of an RSA-2048 one, and every accepted socket
// makes its own copy of the key), else server.pem/.key from an older folder.
// No authorities: peers are not asked for certificates, and the chain sent is
// the one in the file.
bool serverTls(const QString& certsDir, QSslConfiguration* tls, QString* error) {
    QString name = QStringLiteral("server-ec");
    // The .pem alone decides which pair is used: with server-ec.pem present but no server-ec.key,
    // the set-up fails below and does not fall back to server.pem.
    if (!QFile::exists(certsDir + QStringLiteral("/server-ec.pem"))) name = QStringLiteral("server");
    const auto chain = QSslCertificate::fromPath(certsDir + QLatin1Char('/') + name + QStringLiteral(".pem"));
    QFile keyFile(certsDir + QLatin1Char('/') + name + QStringLiteral(".key"));
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("%1.pem or %1.key missing in %2").arg(name, certsDir);
        return false;
    }
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Ec, QSsl::Pem);
    // QSslKey has to be told the algorithm, and a key of another kind comes out null, so EC is
    // tried first and RSA after it.
    if (key.isNull()) key = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) {
        if (error) *error = QStringLiteral("%1.key holds no EC or RSA key").arg(name);
        return false;
    }
    *tls = QSslConfiguration::defaultConfiguration();
    tls->setLocalCertificateChain(chain);
    tls->setPrivateKey(key);
    tls->setCaCertificates({});
    tls->setPeerVerifyMode(QSslSocket::VerifyNone);
    tls->setProtocol(QSsl::TlsV1_2OrLater);
    return true;
}

} // namespace

// m_sms and m_sessions are handed m_db and m_clock, which the class declares before them and which
// are therefore constructed first; keep that order of declaration.
Sandbox::Sandbox(Options options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_sms(m_db, m_clock),
      m_sessions(m_db, m_clock),
      m_nearby(std::make_unique<NearbyPlaces>()),
      m_push(std::make_unique<PushServer>()) {
    m_clock.startAt(m_options.timeOfDay);
    // The database asks this clock for the time, so what it reads moves with timeOfDay and with
    // advance().
    m_db.setClock([this] { return m_clock.nowMs(); });
    registerApiRoutes(m_api);
    registerServiceRoutes(m_services);
    registerControlRoutes(m_control);
    registerPushProtocol(*this);
}

// The HTTP servers are children of this object, so ~QObject deletes them after the members their
// handlers use are already destroyed. Closing them here comes before that.
Sandbox::~Sandbox() { stop(); }

QString Sandbox::appId() const { return m_config.value(QStringLiteral("appId")).toString(); }

QString Sandbox::parentHospitalCode() const {
    return m_config.value(QStringLiteral("parentHospitalCode")).toString();
}

std::optional<QVariant> Sandbox::readSeedJson(const QString& name, QString* error) const {
    QFile file(m_options.seedDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1").arg(file.fileName());
        return std::nullopt;
    }
    kit::json::ParseError parseError;
    auto value = kit::json::parse(file.readAll(), &parseError);
    // On a parse error `value` is empty, so the caller gets nullopt just as for a file that cannot
    // be opened.
    if (!value && error) *error = QStringLiteral("%1: %2").arg(name, parseError.message);
    return value;
}

// Each member is replaced as soon as its file is read, so a failure at store.json returns with the
// new config and version record already in place.
bool Sandbox::loadSeedState(QString* error) {
    const auto config = readSeedJson(QStringLiteral("backend.json"), error);
    if (!config) return false;
    m_config = config->toMap();
    const auto version = readSeedJson(QStringLiteral("version.json"), error);
    if (!version) return false;
    m_versionRecord = version->toMap();
    const auto store = readSeedJson(QStringLiteral("store.json"), error);
    if (!store) return false;
    m_storeAnswer = *store;
    const auto nearby = readSeedJson(QStringLiteral("nearby.json"), error);
    if (!nearby || !m_nearby->load(*nearby, error)) return false;
    // Tests may have flipped these; the defaults come back only when all four files have loaded.
    m_switches = Switches{};
    return true;
}

// The first step that fails ends the start, and `error` holds that step's message.
bool Sandbox::start(QString* error) {
    if (!loadSeedState(error)) return false;
    if (!m_db.open(m_options.dbPath, m_options.seedDir, error)) return false;
    if (!m_signer.loadPrivateKey(m_options.certsDir + QStringLiteral("/backend_private.pem"), error)) return false;
    m_push->setAesKey(m_options.pushAesKey);
    // Minutes to milliseconds, widened first so the product is worked out in 64 bits: 120 gives
    // 7200000. With 0 the limit is off, as Sessions expires tokens only for a limit above 0.
    m_sessions.setIdleLimitMs(qint64(m_options.tokenIdleMinutes) * 60 * 1000);
    // With `listen` off the start succeeds without a socket, and httpsPort() and controlPort()
    // stay 0.
    return !m_options.listen || startListening(error);
}

// Opens the HTTPS, control and push ports in that order. When a later one fails, those already
// open stay so until stop() or the destructor closes them.
bool Sandbox::startListening(QString* error) {
    const QHostAddress loopback(QHostAddress::LocalHost);
    m_https = new HttpServer([this](const HttpRequest& r) { return answerHttps(r); }, this);
    if (m_options.plainHttp) {
        if (!m_https->listenPlain(loopback, m_options.httpsPort, error)) return false;
    } else {
        if (!QSslSocket::supportsSsl()) {
            if (error) *error = QStringLiteral("TLS is not available to Qt Network");
            return false;
        }
        QSslConfiguration tls;
        if (!serverTls(m_options.certsDir, &tls, error)) return false;
        if (!m_https->listenTls(loopback, m_options.httpsPort, tls, error)) return false;
    }
    m_controlServer = new HttpServer([this](const HttpRequest& r) { return handleControl(r); }, this);
    if (!m_controlServer->listenPlain(loopback, m_options.controlPort, error)) return false;
    return m_push->listen(loopback, m_options.pushPort, error);
}

// The servers are closed but not deleted, and the destructor calls this again after an explicit
// stop(). Before startListening() the two HTTP pointers are null and are skipped.
void Sandbox::stop() {
    if (m_https) m_https->closeAll();
    if (m_controlServer) m_controlServer->closeAll();
    if (m_push) m_push->close();
}

quint16 Sandbox::httpsPort() const { return m_https ? m_https->port() : 0; }
quint16 Sandbox::controlPort() const { return m_controlServer ? m_controlServer->port() : 0; }
quint16 Sandbox::pushPort() const { return m_push ? m_push->port() : 0; }

// Takes the port from the server, not from the options, where 0 stands for any free port. Before
// the server exists the URL ends in ":0".
QString Sandbox::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_options.plainHttp ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(httpsPort());
}

SmsCodes::Issued Sandbox::issueSmsCode(const QString& mobile, const QString& type, const QString& phone) {
    SmsCodes::Issued issued = m_sms.issue(mobile, type, phone);
    // The demo has no phone: the person reads the code here.
    if (m_options.printSmsCodes && !issued.code.isEmpty()) {
        std::fprintf(stderr, "sandbox: SMS code %s sent to %s (type %s)\n", qPrintable(issued.code), qPrintable(mobile),
                     qPrintable(type));
        // Someone may be waiting to type the code, so the line must not sit in a buffer.
        std::fflush(stderr);
    }
    return issued;
}

bool Sandbox::reset(QString* error) {
    // The clock first: seed rows take their times from it.
    m_clock.reset();
    // The first failure ends the reset here: faults, log and uploads are then kept, and no hook
    // runs.
    if (!loadSeedState(error) || !m_db.reset(error)) return false;
    m_faults.clearAll();
    m_log.clear();
    m_uploads.clear();
    // Hooks run last, so they find the clock, the seed state and the database already reset.
    for (auto& hook : m_resetHooks) hook();
    return true;
}

// Both ports call this before they handle a request, so handlers see the changes that the passing
// of time brings. A clock advanced by one control request therefore has its effects in place for
// the next request.
void Sandbox::catchUp() {
    for (const Area& area : areas())
        if (area.catchUp) area.catchUp(m_db, m_clock.nowMs());
}

HttpResponse Sandbox::handleControl(const HttpRequest& request) {
    catchUp();
    // Tells a known path asked with the wrong method (405) from a path that does not exist (404).
    bool pathKnown = false;
    if (const HttpHandler* handler = m_control.find(request.method, request.path, &pathKnown))
        return (*handler)(request, *this);
    return pathKnown ? HttpResponse::error(405, QStringLiteral("method not allowed on this path"))
                     : HttpResponse::error(404, QStringLiteral("no such control"));
}

HttpResponse Sandbox::handleHttps(const HttpRequest& request) { return answerHttps(request).settled(); }

HttpResponse Sandbox::answerHttps(const HttpRequest& request) {
    catchUp();
    QVariantMap entry = RequestLog::entryFor(request, m_clock.nowMs());
    // Taken before any routing, so a fault can answer on a path that has no route and for any
    // method.
    const std::optional<Fault> fault = m_faults.take(request.path);
    HttpResponse response;
    // With such a fault the handler does not run, so none of its writes happen. Other faults let
    // the handler run and change its answer further down.
    if (fault && fault->replacesAnswer()) {
        response = faultAnswer(*fault);
    } else if (const ApiRoute* route = m_api.find(request.path)) {
        // handleApi() adds its findings to `entry`. The lambda below copies `entry` after this
        // call, so they reach the log.
        response = handleApi(*route, request, entry);
    } else if (request.method == "GET") {
        // A GET on an API path does not get here: the branch above takes it, and handleApi()
        // answers 405.
        response = handleGet(request);
    } else if (request.method == "POST") {
        // Outside the API: services that take a POST (payment providers' notices).
        if (const HttpHandler* handler = m_services.find(request.method, request.path))
            response = (*handler)(request, *this);
        else
            response = HttpResponse::error(404, QStringLiteral("no such path"));
    } else {
        response = HttpResponse::error(405, QStringLiteral("method not allowed"));
    }
    // A fault's change and the log once the answer is there (an answer worked
    // out off the thread is logged when it comes back).
    return std::move(response).then([this, fault, entry](HttpResponse r) mutable {
        if (fault) {
            if (!fault->replacesAnswer()) applyTransform(*fault, r);
            entry.insert(QStringLiteral("fault"), fault->kindName());
            // Added, so that a delay already in the response is kept: 200 ms there and 300 ms from
            // the fault make 500.
            r.delayMs += fault->delayMs;
        }
        // Comes after the fault's change, so the answer recorded is the changed one.
        RequestLog::recordAnswer(entry, r);
        m_log.append(std::move(entry));
        return r;
    });
}

HttpResponse Sandbox::handleGet(const HttpRequest& request) {
    // A registered service wins over a static file of the same path.
    if (const HttpHandler* handler = m_services.find(request.method, request.path)) return (*handler)(request, *this);
    return StaticFiles(m_options.seedDir + QStringLiteral("/static")).serve(request.path);
}

HttpResponse Sandbox::handleApi(const ApiRoute& route, const HttpRequest& request, QVariantMap& entry) {
    if (request.method != "POST") return HttpResponse::error(405, QStringLiteral("API paths take POST"));

    // Notes the failed check in the log entry and answers "-1" in the API's envelope. The version
    // and session checks answer with codes of their own ("-4", "-6", "-2") and so do without it.
    auto refuse = [&](const QString& check, const QString& message) {
        entry.insert(QStringLiteral("refused"), check);
        return envelope(ApiReply::error(QStringLiteral("-1"), message));
    };

    // The app's fixed headers.
    if (m_switches.checkHeaders) {
        const QPair<QByteArray, QString> expected[] = {
            {"appid", appId()},
            {"version-type", m_config.value(QStringLiteral("versionType")).toString()},
            {"User-Agent", m_config.value(QStringLiteral("userAgent")).toString()},
        };
        // The first mismatch ends the check and is logged by name, for example "header:appid".
        // hasHeader() is asked separately so that a missing header is refused even where the
        // configured value is empty.
        for (const auto& [name, value] : expected) {
            if (!request.hasHeader(name) || QString::fromUtf8(request.header(name)) != value) {
                return refuse(QStringLiteral("header:") + QString::fromLatin1(name),
                              QStringLiteral("非法请求：请求头 %1 缺失或不正确").arg(QString::fromLatin1(name)));
            }
        }
    }

    // Sign: the multipart form signs "_" + token (or "_(null)"); JSON
    // bodies sign their exact bytes + "_" + token (or + "_").
    const bool isForm = request.mediaType() == "multipart/form-data";
    const bool hasToken = request.hasHeader("authentication");
    const QByteArray token = request.header("authentication");
    // With the token t1, the body {} is signed as {}_t1, and without a token as {}_. A form with
    // no authentication header signs _(null).
    const QByteArray signText = isForm ? QByteArray("_") + (hasToken ? token : QByteArray("(null)"))
                                       : request.body + "_" + token;
    // Verified even with checkSign off, so the log has the verdict either way; "signChecked" tells
    // whether it counted.
    const SignVerifier::Verdict verdict = m_signer.verify(request.header("sign"), signText);
    entry.insert(QStringLiteral("sign"), SignVerifier::verdictName(verdict));
    entry.insert(QStringLiteral("signChecked"), m_switches.checkSign);
    if (m_switches.checkSign && verdict != SignVerifier::Verdict::Ok)
        return refuse(QStringLiteral("sign"), QStringLiteral("签名校验失败"));

    // Filled by position, so the values must follow the order of ApiContext's members. The account
    // starts as 0 and the campus as the parent hospital; both are replaced below when the request
    // allows it.
    ApiContext context{request, *this, m_db, {}, std::nullopt, 0, QString::fromUtf8(token), parentHospitalCode()};
    if (isForm) {
        QString formError;
        context.form = MultipartForm::parse(request.header("Content-Type"), request.body, &formError);
        // A form that cannot be parsed gets an HTTP 400 and no "refused" entry, whereas a bad JSON
        // body is refused in the envelope.
        if (!context.form) return HttpResponse::error(400, formError);
    } else if (!request.body.trimmed().isEmpty()) {
        // JSON is UTF-8: bytes that are not would reach the handlers as
        // replacement characters, stored in place of what was sent.
        if (!QByteArrayView(request.body).isValidUtf8())
            return refuse(QStringLiteral("body"), QStringLiteral("请求内容必须是 UTF-8 编码的 JSON"));
        // A blank body skips this branch and leaves the parameters empty. An array or a bare
        // number is valid JSON but is refused, since parameters are looked up by name.
        const auto params = kit::json::parse(request.body);
        if (!params || !kit::isMap(*params)) return refuse(QStringLiteral("body"), QStringLiteral("请求内容必须是 JSON 对象"));
        context.params = params->toMap();
        entry.insert(QStringLiteral("bodyTypes"), RequestLog::typesOf(context.params));
    }

    // Version too low.
    if (m_switches.enforceLowestVersion && m_versionRecord.contains(QStringLiteral("lowestVersion"))
        && request.hasHeader("version")
        && kit::doubleValue(QString::fromUtf8(request.header("version")))
               < kit::doubleValue(m_versionRecord.value(QStringLiteral("lowestVersion")))) {
        // Versions are compared as numbers, not part by part: 1.9 is below a lowest version of
        // 2.0, but 2.10 reads as 2.1 and is below 2.9. A request without the header passes.
        entry.insert(QStringLiteral("refused"), QStringLiteral("version"));
        return envelope(ApiReply::error(QStringLiteral("-4"), QStringLiteral("您的版本过低,已经无法使用,请立即更新!")));
    }

    // Session.
    qint64 accountId = 0;
    // Asked for routes without a login too: the call renews an active token's time of use, and
    // such a route still learns the account.
    const Sessions::State state = m_sessions.state(context.token, &accountId);
    if (route.needsLogin(context.token)) {
        if (state == Sessions::State::Elsewhere) {
            entry.insert(QStringLiteral("refused"), QStringLiteral("session:elsewhere"));
            return envelope(ApiReply::error(QStringLiteral("-6"), QStringLiteral("您的账号已在其他设备登录")));
        }
        // Expired and unknown tokens get the same answer; only a login on another device has its
        // own.
        if (state != Sessions::State::Active) {
            entry.insert(QStringLiteral("refused"), QStringLiteral("session:none"));
            return envelope(ApiReply::error(QStringLiteral("-2"), QStringLiteral("请先登录")));
        }
    }
    // state() fills in the account for expired and superseded tokens as well, so it is taken over
    // only from an active one.
    if (state == Sessions::State::Active) context.accountId = accountId;
    if (context.accountId) entry.insert(QStringLiteral("account"), context.accountId);

    // Campus by the "hospital" header; unknown codes read as the parent.
    const QString hospital = QString::fromUtf8(request.header("hospital"));
    if (!hospital.isEmpty()
        && m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM campuses WHERE hospital_flag = ?"), {hospital}).toInt() > 0)
        context.campus = hospital;

    // `context` lives in this call's frame. answerOf() runs the lambda before it returns, but
    // off-thread work and its finish can run after the frame is gone, so a handler must give them
    // copies of what they need.
    return answerOf(request.path, [&] { return route.handler(context); });
}

HttpResponse Sandbox::faultAnswer(const Fault& fault) const {
    const QVariantMap& spec = fault.spec;
    switch (fault.kind) {
    case Fault::Kind::Code: {
        // The spec's code goes in with the JSON type it has there; only the default is the string
        // "-1".
        QVariantMap m{{kCode, spec.contains(kCode) ? spec.value(kCode) : QVariant(QStringLiteral("-1"))},
                      {kFlag, QStringLiteral("0")}};
        if (spec.contains(kMessage)) m.insert(kMessage, spec.value(kMessage));
        return HttpResponse::json(m);
    }
    case Fault::Kind::Flag: {
        // The counterpart of a Code fault: by default this gives code "0" with flag "1", where
        // that one gives code "-1" with flag "0".
        QVariantMap m{{kCode, QStringLiteral("0")},
                      {kFlag, spec.contains(kFlag) ? spec.value(kFlag) : QVariant(QStringLiteral("1"))}};
        if (spec.contains(kMessage)) m.insert(kMessage, spec.value(kMessage));
        return HttpResponse::json(m);
    }
    case Fault::Kind::Reply:
        return HttpResponse::json(spec.value(QStringLiteral("reply")));
    case Fault::Kind::Status: {
        HttpResponse r = HttpResponse::json(QVariantMap{{kCode, QStringLiteral("-1")},
                                                        {kFlag, QStringLiteral("0")},
                                                        {kMessage, QStringLiteral("服务器错误")}});
        // A spec with only a status keeps the JSON error body, and one with a body but no content
        // type keeps the JSON type.
        r.status = spec.contains(QStringLiteral("status")) ? kit::intValue(spec.value(QStringLiteral("status"))) : 500;
        if (spec.contains(QStringLiteral("body"))) r.body = kit::stringValue(spec.value(QStringLiteral("body"))).toUtf8();
        if (spec.contains(QStringLiteral("contentType")))
            r.contentType = kit::stringValue(spec.value(QStringLiteral("contentType"))).toUtf8();
        return r;
    }
    // Reached when the fault replaces the answer, so the handler has not run. Otherwise
    // applyTransform() drops the connection after the handler has made its changes.
    case Fault::Kind::Drop: {
        HttpResponse r;
        r.drop = true;
        return r;
    }
    case Fault::Kind::Unparsable:
        // The text stops after "flag":, so it fails to parse although its content type says JSON.
        return HttpResponse::bytes(QByteArrayLiteral("{\"code\":\"0\",\"flag\":"), "application/json; charset=utf-8");
    // These alter or delay an existing answer and have none of their own; should one get here, it
    // ends in the 500 below.
    case Fault::Kind::Numeric: case Fault::Kind::ContentType: case Fault::Kind::Delay:
        break;
    }
    return HttpResponse::error(500, QStringLiteral("fault without an answer"));
}

void Sandbox::applyTransform(const Fault& fault, HttpResponse& response) {
    switch (fault.kind) {
    case Fault::Kind::Numeric: {
        const auto value = kit::json::parse(response.body);
        // An answer that is not a JSON object, such as a picture, is left as it is.
        if (!value || !kit::isMap(*value)) return;
        QVariantMap m = value->toMap();
        // The string "0" becomes the number 0. Both keys are written even if the answer had
        // neither.
        m.insert(kCode, kit::intValue(m.value(kCode)));
        m.insert(kFlag, kit::intValue(m.value(kFlag)));
        response.body = kit::json::serialize(m);
        return;
    }
    case Fault::Kind::Drop:   // after the handler ran
        response.drop = true;
        return;
    case Fault::Kind::ContentType:
        response.contentType = fault.spec.contains(QStringLiteral("contentType"))
                                   ? kit::stringValue(fault.spec.value(QStringLiteral("contentType"))).toUtf8()
                                   : QByteArray("text/plain; charset=utf-8");
        return;
    // A delay needs no change here, as answerHttps() adds the fault's delayMs itself.
    default:
        return;
    }
}

} // namespace sandbox
