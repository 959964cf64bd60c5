#pragma once
// The main back-end client: posts a parameters dictionary as JSON to a path
// under the back-end's base address with the client's header set, the login
// token and the "sign" header, turns the reply into an envelope, reacts to
// the session codes (-2 not signed in, -4 version too low, -6 signed in
// elsewhere) and hands envelope and reply to the caller on the main thread.

#include "Result.h"

#include "kit/net/HttpSession.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace net {

class VantoroHttpClient {
public:
    // Envelope (nil when none) and, on success, the parsed reply; on a
    // failure the error object (a wrapped RequestError).
    using Completion = std::function<void(const ResultPtr& result, const QVariant& response)>;

    static VantoroHttpClient& shareClient();
    // Drops both main clients (tests; the next use makes new ones).
    static void resetSharedClients();

    virtual ~VantoroHttpClient();
    VantoroHttpClient(const VantoroHttpClient&) = delete;
    VantoroHttpClient& operator=(const VantoroHttpClient&) = delete;

    // Posts `parameters` as the JSON body (nullopt: no body). Returns the
    // started operation, or nullptr while the version gate is closed (then
    // nothing is sent and the completion never runs).
    kit::HttpOperationPtr POST(const QString& path, const std::optional<QVariantMap>& parameters,
                               Completion completion);
    // The same with the parameters in the query string.
    kit::HttpOperationPtr GET(const QString& path, const std::optional<QVariantMap>& parameters,
                              Completion completion);

    // The client's header set, built on first use; components switch its
    // "hospital" entry.
    QMap<QString, QString>& httpHeaders();
    void setHttpHeaders(const QMap<QString, QString>& headers);
    QString clientVersion();
    void setClientVersion(const QString& version);
    bool appVersionTooLow() const { return m_appVersionTooLow; }
    void setAppVersionTooLow(bool tooLow) { m_appVersionTooLow = tooLow; }

    void cancelLastRequestOperation();
    // The same among the requests made for `requester` (ClientHooks::requester).
    void cancelLastRequestOperationOf(const void* requester);
    // Every request made for `requester`.
    void cancelRequestOperationsOf(const void* requester);
    void cancelAllRequestOperations();
    int operationCount() const;
    // The requests still waiting or running, in the order they were made.
    QList<kit::HttpOperationPtr> operations() const;

    // An envelope for a dictionary reply, nil for anything else.
    static ResultPtr extractResultInfo(const QVariant& reply);
    // The "sign" value for a body text and the current login token; a null
    // text when the encryption fails.
    static QString getEncryptSign(const QString& bodyText);
    // The text a "sign" covers, and the "sign" for such a text (null when the
    // encryption fails).
    static QString signText(const QString& bodyText, const QString& token);
    static QString encryptSignText(const QString& signText);
    // The header set every main client starts with.
    static QMap<QString, QString> buildHttpHeaders(const QString& clientVersion);

    // The back-end's base address the main clients use (settings' "baseURL").
    static QUrl configuredBaseUrl();

protected:
    explicit VantoroHttpClient(const QUrl& baseUrl);

private:
    kit::HttpOperationPtr send(kit::HttpRequest request, Completion completion);
    void addHeaderFieldForRequest(kit::HttpRequest& request);
    static void doRequestSuccess(const kit::HttpResult& result, const Completion& completion);
    static void doRequestFailure(const kit::HttpResult& result, const Completion& completion);

    std::unique_ptr<kit::HttpSession> m_session;
    std::optional<QMap<QString, QString>> m_httpHeaders;
    QString m_clientVersion;
    bool m_appVersionTooLow = false;

    friend class VantoroHttpClientNew;
};

} // namespace net
