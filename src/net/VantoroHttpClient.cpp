/*
 * Builds, signs and sends JSON requests to the back-end and turns the replies into envelopes. POST
 * and GET shape the request, send adds the headers and passes it to the session, and the result
 * comes back through doRequestSuccess or doRequestFailure. The header set lives as long as the
 * client and is changed in place, so its login token is refreshed for each request. Token and sign
 * have to belong together: either both are fixed while the request is made, or both are read as it
 * starts.
 */
#include "VantoroHttpClient.h"

#include "ClientHooks.h"
#include "Encoding.h"
#include "NetUI.h"
#include "RSADataEncypter.h"
#include "RequestError.h"
#include "VantoroHttpClientNew.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Json.h"

#include <QStringDecoder>
#include <QUrlQuery>

namespace net {

namespace {

// The slot of the shared client, empty until shareClient fills it. The static flag registers the
// reset once, on the first use of the slot and so before a client exists in it.
std::unique_ptr<VantoroHttpClient>& mainInstance() {
    static std::unique_ptr<VantoroHttpClient> client;
    static const bool registered = kit::registerStateReset(kit::StateLayer::Network, "main clients", &VantoroHttpClient::resetSharedClients);
    (void)registered;
    return client;
}

// Registers the same reset function as the other slot, because one call drops both clients,
// whichever of them was used first.
std::unique_ptr<VantoroHttpClientNew>& newInstance() {
    static std::unique_ptr<VantoroHttpClientNew> client;
    static const bool registered = kit::registerStateReset(kit::StateLayer::Network, "main clients", &VantoroHttpClient::resetSharedClients);
    (void)registered;
    return client;
}

// Compared with the whole path of the reply's address, so it keeps the leading slash that POST and
// GET strip from theirs.
const char kLastUsedCardPath[] = "/card/getlastusedcard.json";

void openPageById(const QString& pageId) {
    if (auto& go = ClientHooks::gotoPage()) go(pageId, {});
}

} // namespace

VantoroHttpClient& VantoroHttpClient::shareClient() {
    auto& client = mainInstance();
    // The constructor is protected, which std::make_unique cannot reach, hence the plain new. The
    // base address is read only here: a changed "baseURL" takes effect after resetSharedClients.
    if (!client) client.reset(new VantoroHttpClient(configuredBaseUrl()));
    return *client;
}

VantoroHttpClientNew& VantoroHttpClientNew::shareClient() {
    auto& client = newInstance();
    if (!client) client.reset(new VantoroHttpClientNew(configuredBaseUrl()));
    return *client;
}

// Destroys the clients together with their sessions, so a reference taken from shareClient earlier
// must not be used afterwards. An empty slot simply stays empty.
void VantoroHttpClient::resetSharedClients() {
    mainInstance().reset();
    newInstance().reset();
}

QUrl VantoroHttpClient::configuredBaseUrl() {
    return QUrl(kit::Settings::string(QStringLiteral("baseURL")));
}

VantoroHttpClient::VantoroHttpClient(const QUrl& baseUrl)
    : m_session(std::make_unique<kit::HttpSession>(baseUrl)) {
    m_session->setTimeout(60);
    // The serializer's own language header; the client's set never names it.
    const QString locale = kit::currentLocaleName().replace(u'_', u'-');
    // The locale name becomes a language tag: "en_US" is sent as "en-US;q=1", and an empty name as
    // "zh-CN;q=1".
    m_session->setDefaultHeaders({{QStringLiteral("Accept-Language"),
                                   (locale.isEmpty() ? QStringLiteral("zh-CN") : locale) + QStringLiteral(";q=1")}});
    // Requests made before the session's record is read wait for it.
    m_session->setStartCondition(&ClientHooks::sessionLoaded, &ClientHooks::whenSessionLoaded);
}

VantoroHttpClient::~VantoroHttpClient() = default;

QString VantoroHttpClient::clientVersion() {
    // A null string means the version has not been read yet. A value given to setClientVersion is
    // kept unless it is null, even when it is empty.
    if (m_clientVersion.isNull())
        m_clientVersion = kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleShortVersionString")));
    return m_clientVersion;
}

void VantoroHttpClient::setClientVersion(const QString& version) { m_clientVersion = version; }

QMap<QString, QString> VantoroHttpClient::buildHttpHeaders(const QString& clientVersion) {
    return {
        {QStringLiteral("User-Agent"), QStringLiteral("iphone")},
        {QStringLiteral("version"), clientVersion},
        {QStringLiteral("version-type"), QStringLiteral("hospital")},
        {QStringLiteral("appid"), kit::Settings::string(QStringLiteral("appId"), QStringLiteral("u_xtr_hxzwzza_neenjxrz"))},
        {QStringLiteral("hospital"), kit::Settings::string(QStringLiteral("hospitalCode"), QStringLiteral("QHEXXGZ_HJGLVUMS_JOPNPN"))},
        {QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8")},
    };
}

QMap<QString, QString>& VantoroHttpClient::httpHeaders() {
    // The version is copied into the set at this moment, so a later setClientVersion does not
    // change the "version" header of a set already built.
    if (!m_httpHeaders) m_httpHeaders = buildHttpHeaders(clientVersion());
    return *m_httpHeaders;
}

void VantoroHttpClient::setHttpHeaders(const QMap<QString, QString>& headers) { m_httpHeaders = headers; }

kit::HttpOperationPtr VantoroHttpClient::POST(const QString& path, const std::optional<QVariantMap>& parameters,
                                              Completion completion) {
    if (m_appVersionTooLow) return nullptr;
    kit::HttpRequest request;
    request.method = kit::HttpRequest::Method::Post;
    // One leading slash is dropped, so "/doctor/list.json" is resolved as "doctor/list.json".
    // Under the usual URL rules a leading slash would replace a path that the base address has of
    // its own.
    request.url = m_session->resolve(path.startsWith(u'/') ? path.mid(1) : path);
    // Without parameters the body stays absent, and the sign then covers just "_" and the token.
    // An empty map is not the same: it is serialized and sent.
    if (parameters) request.body = kit::json::serialize(*parameters);
    return send(std::move(request), std::move(completion));
}

kit::HttpOperationPtr VantoroHttpClient::GET(const QString& path, const std::optional<QVariantMap>& parameters,
                                             Completion completion) {
    if (m_appVersionTooLow) return nullptr;
    kit::HttpRequest request;
    request.method = kit::HttpRequest::Method::Get;
    request.url = kit::urlWithQuery(m_session->resolve(path.startsWith(u'/') ? path.mid(1) : path), parameters.value_or(QVariantMap()));
    return send(std::move(request), std::move(completion));
}

kit::HttpOperationPtr VantoroHttpClient::send(kit::HttpRequest request, Completion completion) {
    // Headers and sign must be complete before the request is moved into the session. The reply
    // handlers are static and the callback holds only the completion, so a late reply does not
    // depend on this client still existing.
    addHeaderFieldForRequest(request);
    kit::HttpOperationPtr operation =
        m_session->send(std::move(request), [completion = std::move(completion)](const kit::HttpResult& result) {
            if (result.ok()) doRequestSuccess(result, completion);
            else doRequestFailure(result, completion);
        });
    // The requester is the one current during this call. It marks the operation for the cancel
    // methods that take a requester.
    if (operation) operation->setOwner(ClientHooks::currentRequester());
    return operation;
}

void VantoroHttpClient::addHeaderFieldForRequest(kit::HttpRequest& request) {
    request.timeout = 60;
    QMap<QString, QString>& headers = httpHeaders();
    // The launch's first requests are made while the stored record is still
    // being read (the token from the secret store); the session starts none
    // of them before it is, and they take the token as they start.
    const bool tokenLater = !ClientHooks::sessionLoaded();
    const QString token = tokenLater ? QString() : ClientHooks::authToken();
    // The set outlives the request. Without the removal, the token of an earlier login would stay
    // in it and go out again after a sign-out.
    if (token.isNull()) headers.remove(QStringLiteral("authentication"));
    else headers.insert(QStringLiteral("authentication"), token);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) request.headers.insert(it.key(), it.value());
    if (tokenLater) request.lateHeaders.insert(QStringLiteral("authentication"), [] { return ClientHooks::authToken(); });

    // The sign covers exactly the bytes that go out.
    const QByteArray bytes = request.body.value_or(QByteArray());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() only returns a proxy; the conversion to QString does the work. It has to happen
    // before hasError() is asked, so the result cannot become an auto variable.
    const QString bodyText = decoder.decode(bytes);
    request.headers.remove(QStringLiteral("sign"));
    request.lateHeaders.remove(QStringLiteral("sign"));
    // A body that is not valid UTF-8 goes out without a sign, but keeps its token.
    if (decoder.hasError()) return;
    if (tokenLater) {
        request.lateHeaders.insert(QStringLiteral("sign"),
                                   [bodyText] { return encryptSignText(signText(bodyText, ClientHooks::authToken())); });
        return;
    }
    // What is signed is fixed now (the body and the token of this moment);
    // the RSA encryption is done as the request starts, so a request made
    // during the launch leaves it to after the first frame.
    const QString text = signText(bodyText, token);
    request.lateHeaders.insert(QStringLiteral("sign"), [text] { return encryptSignText(text); });
}

// Body {"a":1} with token T gives {"a":1}_T. The underscore stays when there is no token, giving
// {"a":1}_ for a null one.
QString VantoroHttpClient::signText(const QString& bodyText, const QString& token) {
    return token.isNull() ? bodyText + u'_' : bodyText + u'_' + token;
}

// The digest is put in lower case before the encryption, because RSA covers its characters: "AB"
// and "ab" are different texts to sign.
QString VantoroHttpClient::encryptSignText(const QString& signText) {
    return RSADataEncypter::encryptString(Encoding::MD5(signText).toLower());
}

// Takes the token of this moment, so the value fits a request only while the login stays the same.
QString VantoroHttpClient::getEncryptSign(const QString& bodyText) {
    return encryptSignText(signText(bodyText, ClientHooks::authToken()));
}

ResultPtr VantoroHttpClient::extractResultInfo(const QVariant& reply) {
    if (!kit::isMap(reply)) return nullptr;
    return Result::fromDict(reply.toMap());
}

void VantoroHttpClient::doRequestSuccess(const kit::HttpResult& result, const Completion& completion) {
    const QVariant reply = result.json;
    ResultPtr envelope = extractResultInfo(reply);
    // The second argument here is the raw reply, not a RequestError, so a caller that gets
    // Result::failed() has to check which of the two it holds.
    if (!envelope) {
        // A reply that is not a JSON object carries no envelope and no data
        // any caller can use: it is a failed request.
        if (completion) completion(Result::failed(), reply);
        return;
    }
    // Several requests can come back with an ending code one after another. Logout is called only
    // while isLogined still holds and a logout hook is set.
    auto signOut = [] {
        if (ClientHooks::isLogined() && ClientHooks::session().logout) ClientHooks::session().logout();
    };
    // A reply that ends the session reaches the screen that asked first,
    // while that screen's visit and the session still stand, so it can say
    // why; the sign-out and the way to the sign-in page come after it.
    const int code = envelope->codeValue();
    // Decided once, so that the completion runs in one place only: -6 calls it before the switch,
    // 0 or -4 after it. The last used card path is excluded for -2, but not for -6.
    const bool endsSession = (code == -2 && result.url.path() != QLatin1String(kLastUsedCardPath)) || code == -6;
    if (endsSession && completion) completion(envelope, reply);
    switch (code) {
    case -2:
        signOut();
        // For this path a -2 signs out quietly: no page is opened, and the return also skips the
        // completion below.
        if (result.url.path() == QLatin1String(kLastUsedCardPath)) return;
        openPageById(QStringLiteral("S10017"));
        break;
    case -4:
        if (auto& show = NetUI::showError()) show(QStringLiteral("您的版本过低,已经无法使用,请立即更新!"));
        break;
    case -6:
        signOut();
        openPageById(QStringLiteral("S10000"));
        openPageById(QStringLiteral("S10017"));
        NetUI::alertSignedInElsewhere();
        break;
    default:
        break;
    }
    if (!endsSession && completion) completion(envelope, reply);
}

void VantoroHttpClient::doRequestFailure(const kit::HttpResult& result, const Completion& completion) {
    // The envelope tells a cancelled request from one that failed, while the details of either
    // travel in the RequestError.
    ResultPtr envelope = result.isCancelled() ? Result::cancelled() : Result::failed();
    if (completion) completion(envelope, kit::wrap(std::make_shared<RequestError>(result)));
}

void VantoroHttpClient::cancelLastRequestOperation() { m_session->cancelLastOperation(); }

void VantoroHttpClient::cancelLastRequestOperationOf(const void* requester) { m_session->cancelLastOperationOf(requester); }

void VantoroHttpClient::cancelRequestOperationsOf(const void* requester) { m_session->cancelOperationsOf(requester); }

void VantoroHttpClient::cancelAllRequestOperations() { m_session->cancelAllOperations(); }

int VantoroHttpClient::operationCount() const { return m_session->operationCount(); }
QList<kit::HttpOperationPtr> VantoroHttpClient::operations() const { return m_session->operations(); }

} // namespace net
