/*
 * Sends picture forms and plain JSON requests over a session of its own and handles their replies.
 * POST and GET shape a request, send adds headers and sign, and doRequestSuccess acts on the
 * reply's code and runs the completion. Envelope parsing and sign encryption are shared with
 * VantoroHttpClient, but the signed text is put together here. No header set is kept between
 * requests: settings, the stored hospital and the token are read again for each one.
 */
#include "VantoroHttpClientHZ.h"

#include "ClientHooks.h"
#include "Encoding.h"
#include "NetUI.h"
#include "RSADataEncypter.h"
#include "RequestError.h"
#include "VantoroHttpClient.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/UserDefaults.h"

#include <QStringDecoder>
#include <QUrlQuery>

namespace net {

namespace {

std::unique_ptr<VantoroHttpClientHZ>& instance() {
    static std::unique_ptr<VantoroHttpClientHZ> client;
    // Runs once, when the slot is first touched. After a reset the next shareClient makes a new
    // client from the "baseURL" of that time.
    static const bool registered = kit::registerStateReset(kit::StateLayer::Network, "upload client", &VantoroHttpClientHZ::resetSharedClient);
    (void)registered;
    return client;
}

void gotoPage(const QString& pageId) {
    // The hook may be unset. The reply is then still handled and delivered, only without a change
    // of page.
    if (auto& go = ClientHooks::gotoPage()) go(pageId, {});
}

void gotoBackPage() {
    if (auto& back = ClientHooks::gotoBackPage()) back();
}

} // namespace

VantoroHttpClientHZ& VantoroHttpClientHZ::shareClient() {
    auto& client = instance();
    if (!client) client.reset(new VantoroHttpClientHZ(QUrl(kit::Settings::string(QStringLiteral("baseURL")))));
    return *client;
}

void VantoroHttpClientHZ::resetSharedClient() { instance().reset(); }

VantoroHttpClientHZ::VantoroHttpClientHZ(const QUrl& baseUrl)
    : m_session(std::make_unique<kit::HttpSession>(baseUrl)) {
    m_session->setTimeout(60);
    // Requests made before the session's record is read wait for it.
    m_session->setStartCondition(&ClientHooks::sessionLoaded, &ClientHooks::whenSessionLoaded);
    // A reply labelled as text or HTML is let through as well. Its content still has to be a JSON
    // object, or doRequestSuccess reports it as failed.
    m_session->setAcceptedContentTypes({QStringLiteral("application/json"), QStringLiteral("text/json"),
                                        QStringLiteral("text/javascript"), QStringLiteral("text/html")});
}

VantoroHttpClientHZ::~VantoroHttpClientHZ() = default;

QString VantoroHttpClientHZ::clientVersion() {
    if (m_clientVersion.isNull())
        m_clientVersion = kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleVersion")));
    return m_clientVersion;
}

QMap<QString, QString> VantoroHttpClientHZ::requestHeaders() {
    const QString shortVersion = kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleShortVersionString")));
    QString hospital = kit::UserDefaults::standard().stringForKey(QStringLiteral("hospitalFalg"));
    // The stored choice wins over the settings. Only a missing value falls back; a stored empty
    // string is sent as it is.
    if (hospital.isNull())
        hospital = kit::Settings::string(QStringLiteral("hospitalCode"), QStringLiteral("QHEXXGZ_HJGLVUMS_JOPNPN"));
    // "os-version" has six decimals because of %f: 16.5 is sent as "16.500000". Content-Type is
    // left out on purpose of the callers: the JSON POST sets its own, and a multipart type needs
    // the boundary of its form, which is not known here.
    QMap<QString, QString> headers{
        {QStringLiteral("User-Agent"), QStringLiteral("iphone")},
        {QStringLiteral("os-type"), QStringLiteral("iOS")},
        {QStringLiteral("version"), shortVersion},
        {QStringLiteral("app-version"), shortVersion},
        {QStringLiteral("version-type"), QStringLiteral("hospital")},
        {QStringLiteral("Accept"), QStringLiteral("application/json")},
        {QStringLiteral("os-version"), QString::asprintf("%f", kit::Device::systemVersionFloat())},
        {QStringLiteral("hospital"), hospital},
        {QStringLiteral("appid"), kit::Settings::string(QStringLiteral("appId"), QStringLiteral("u_xtr_hxzwzza_neenjxrz"))},
    };
    // Before the session's record is read the token is taken as the request
    // starts (addHeaderFieldForRequest).
    const QString token = ClientHooks::sessionLoaded() ? ClientHooks::authToken() : QString();
    // Signed out, the header is left out altogether instead of being sent empty.
    if (!token.isNull()) headers.insert(QStringLiteral("authentication"), token);
    return headers;
}

kit::HttpOperationPtr VantoroHttpClientHZ::POST(const QString& path, const QVariantMap& parameters,
                                                const BodyBlock& block, Completion completion) {
    (void)parameters;   // the form carries only the parts
    kit::HttpRequest request;
    request.method = kit::HttpRequest::Method::Post;
    request.url = m_session->resolve(path);
    request.multipart = true;
    // The block runs before this call returns, so whatever it reads needs to live only that long.
    // Without a block the form has no parts.
    if (block) block(request.files);
    return send(std::move(request), std::move(completion));
}

kit::HttpOperationPtr VantoroHttpClientHZ::POST(const QString& path, const std::optional<QVariantMap>& parameters,
                                                Completion completion) {
    kit::HttpRequest request;
    request.method = kit::HttpRequest::Method::Post;
    request.url = m_session->resolve(path);
    // An absent dictionary becomes an empty one here, so there is always a body and the sign
    // covers its text. The main client sends no body in that case.
    request.body = kit::json::serialize(parameters.value_or(QVariantMap()));
    request.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    return send(std::move(request), std::move(completion));
}

kit::HttpOperationPtr VantoroHttpClientHZ::GET(const QString& path, const std::optional<QVariantMap>& parameters,
                                               Completion completion) {
    kit::HttpRequest request;
    request.method = kit::HttpRequest::Method::Get;
    request.url = kit::urlWithQuery(m_session->resolve(path), parameters.value_or(QVariantMap()));
    return send(std::move(request), std::move(completion));
}

kit::HttpOperationPtr VantoroHttpClientHZ::send(kit::HttpRequest request, Completion completion) {
    addHeaderFieldForRequest(request);
    kit::HttpOperationPtr operation =
        m_session->send(std::move(request), [completion = std::move(completion)](const kit::HttpResult& result) {
            if (result.ok()) {
                doRequestSuccess(result, completion);
                return;
            }
            ResultPtr envelope = result.isCancelled() ? Result::cancelled() : Result::failed();
            if (completion) completion(envelope, kit::wrap(std::make_shared<RequestError>(result)));
        });
    if (operation) operation->setOwner(ClientHooks::currentRequester());
    return operation;
}

void VantoroHttpClientHZ::addHeaderFieldForRequest(kit::HttpRequest& request) {
    request.timeout = 60;
    const QMap<QString, QString> headers = requestHeaders();
    // Laid over what the request already has. The Content-Type of a JSON POST survives, since
    // requestHeaders has no such entry.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) request.headers.insert(it.key(), it.value());
    // A multipart form is a stream: its body text is empty.
    const QByteArray bytes = request.isMultipart() ? QByteArray() : request.body.value_or(QByteArray());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString runs the decoding, which hasError() below depends on.
    const QString bodyText = decoder.decode(bytes);
    request.headers.remove(QStringLiteral("sign"));
    request.lateHeaders.remove(QStringLiteral("sign"));
    // A missing token is written out as "(null)": a form sent while signed out signs "_(null)",
    // and with token T it signs "_T". VantoroHttpClient::signText adds nothing for a null token,
    // so the two cannot be exchanged without changing the sign.
    auto signText = [bodyText](const QString& token) {
        return bodyText + u'_' + (token.isNull() ? QStringLiteral("(null)") : token);
    };
    if (!ClientHooks::sessionLoaded()) {
        // requestHeaders has left the token out in this case. Header and sign both ask for it as
        // the request starts, after the record is read, so they agree.
        request.lateHeaders.insert(QStringLiteral("authentication"), [] { return ClientHooks::authToken(); });
        // Checked after the token header is set, so a body that is not valid UTF-8 loses only its
        // sign.
        if (decoder.hasError()) return;
        request.lateHeaders.insert(QStringLiteral("sign"), [signText] {
            return VantoroHttpClient::encryptSignText(signText(ClientHooks::authToken()));
        });
        return;
    }
    if (decoder.hasError()) return;
    // Encrypted as the request starts (see VantoroHttpClient).
    const QString text = signText(ClientHooks::authToken());
    request.lateHeaders.insert(QStringLiteral("sign"), [text] { return VantoroHttpClient::encryptSignText(text); });
}

void VantoroHttpClientHZ::doRequestSuccess(const kit::HttpResult& result, const Completion& completion) {
    const QVariant reply = result.json;
    ResultPtr envelope = VantoroHttpClient::extractResultInfo(reply);
    // The raw reply is passed on here, whereas the failures handled in send carry a RequestError.
    if (!envelope) {
        // Not a JSON object: a failed request, not an empty success.
        if (completion) completion(Result::failed(), reply);
        return;
    }
    // As in the main client: a reply that ends the session reaches the
    // screen that asked first, in its visit, then the way to the sign-in page.
    const int code = envelope->codeValue();
    // Selects the one place where the completion runs: for -2 and -6 before the pages change, for
    // other codes after the switch. Unlike in the main client, no path is exempt.
    const bool endsSession = code == -2 || code == -6;
    if (endsSession && completion) completion(envelope, reply);
    switch (code) {
    case -2:
        // Only the page changes for this code; no session hook is called. The back step comes
        // before the new page, as it does for -6.
        gotoBackPage();
        gotoPage(QStringLiteral("S10017"));
        break;
    case -4:
        // The completion still runs after this, since -4 does not count as the end of the session.
        if (auto& check = ClientHooks::startForcedStoreCheck()) check();
        break;
    case -6:
        // The user state is cleared after the completion has run, so the caller could still read
        // it, and before the pages change.
        if (auto& clear = ClientHooks::session().clearUserState) clear();
        gotoBackPage();
        gotoPage(QStringLiteral("S10017"));
        NetUI::alertSignedInElsewhere();
        break;
    default:
        break;
    }
    if (!endsSession && completion) completion(envelope, reply);
}

void VantoroHttpClientHZ::cancelAllRequestOperations() { m_session->cancelAllOperations(); }

void VantoroHttpClientHZ::cancelLastRequestOperation() { m_session->cancelLastOperation(); }

// Matches the owner that send put on each operation, so requests made for other requesters go on.
void VantoroHttpClientHZ::cancelRequestOperationsOf(const void* requester) { m_session->cancelOperationsOf(requester); }

} // namespace net
