#pragma once
// The upload client: multipart posts to the back-end with a header set built
// anew for every request. It has no version gate and answers the session
// codes its own way (store update check, session cleared).

#include "Result.h"

#include "kit/net/HttpSession.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace net {

class VantoroHttpClientHZ {
public:
    using Completion = std::function<void(const ResultPtr& result, const QVariant& response)>;
    // Appends the file parts of the form.
    using BodyBlock = std::function<void(QList<kit::HttpFilePart>& formData)>;

    static VantoroHttpClientHZ& shareClient();
    static void resetSharedClient();   // tests

    ~VantoroHttpClientHZ();
    VantoroHttpClientHZ(const VantoroHttpClientHZ&) = delete;
    VantoroHttpClientHZ& operator=(const VantoroHttpClientHZ&) = delete;

    // Multipart POST of the parts `block` appends; `parameters` are not sent.
    kit::HttpOperationPtr POST(const QString& path, const QVariantMap& parameters, const BodyBlock& block,
                               Completion completion);
    // Plain JSON requests (an absent dictionary is sent as an empty one).
    kit::HttpOperationPtr POST(const QString& path, const std::optional<QVariantMap>& parameters,
                               Completion completion);
    kit::HttpOperationPtr GET(const QString& path, const std::optional<QVariantMap>& parameters,
                              Completion completion);

    void cancelAllRequestOperations();
    void cancelLastRequestOperation();
    // Every request made for `requester` (ClientHooks::requester).
    void cancelRequestOperationsOf(const void* requester);

    // The bundle's build number.
    QString clientVersion();
    void setClientVersion(const QString& version) { m_clientVersion = version; }

    // The headers of the next request (without "sign").
    static QMap<QString, QString> requestHeaders();

private:
    explicit VantoroHttpClientHZ(const QUrl& baseUrl);
    kit::HttpOperationPtr send(kit::HttpRequest request, Completion completion);
    void addHeaderFieldForRequest(kit::HttpRequest& request);
    static void doRequestSuccess(const kit::HttpResult& result, const Completion& completion);

    std::unique_ptr<kit::HttpSession> m_session;
    QString m_clientVersion;
};

} // namespace net
