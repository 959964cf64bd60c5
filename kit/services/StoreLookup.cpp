/*
 * Asks the lookup service about a store id and turns the HTTP result into an Answer. The
 * one-argument lookup() reads the id from the settings and passes it to the other, which builds
 * the URL, sends it through the session this object owns and calls the handler unless the request
 * was cancelled.
 */
#include "StoreLookup.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Json.h"
#include "kit/net/HttpSession.h"

namespace kit {

StoreLookup::StoreLookup() : m_session(std::make_unique<HttpSession>()) {
    m_session->setParsesJson(false);
    m_session->setAcceptedContentTypes({});
    m_session->setTimeout(timeout);
}

StoreLookup::~StoreLookup() = default;

QUrl StoreLookup::lookupUrl(const QString& base, const QString& storeId) {
    QUrl url(base.trimmed());
    QString path = url.path();
    // Base paths "/a" and "/a/" both give "/a/lookup"; setQuery() then replaces a query the base
    // may carry.
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("lookup"));
    url.setQuery(QStringLiteral("id=") + QString::fromLatin1(QUrl::toPercentEncoding(storeId)));
    return url;
}

HttpOperationPtr StoreLookup::lookup(Handler handler) {
    return lookup(Settings::string(QStringLiteral("storeId")), std::move(handler));
}

HttpOperationPtr StoreLookup::lookup(const QString& storeId, Handler handler) {
    QUrl url = lookupUrl(Settings::string(QStringLiteral("storeLookupURL")), storeId);
    return m_session->get(url, {}, [handler = std::move(handler)](const HttpResult& r) {
        // A cancelled lookup (its owner went away) reports nothing.
        if (r.isCancelled()) return;
        Answer a;
        // An error status such as 404 still counts as received, so its body reaches the handler.
        a.received = r.hasResponse() && (r.ok() || r.error == HttpResult::Error::Status);
        a.statusCode = r.statusCode;
        a.error = r.errorMessage;
        if (a.received) {
            a.body = r.body;
            if (auto parsed = json::parse(r.body)) a.json = *parsed;
        }
        if (handler) handler(a);
    });
}

} // namespace kit
