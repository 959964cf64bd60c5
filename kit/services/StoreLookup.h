#pragma once
// The application store's lookup service: GET "<storeLookupURL>/lookup?id=<store
// id>" with a 20 s time-out. Each request has its own buffer; the answer
// reaches the handler on the main thread.

#include "kit/net/HttpOperation.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

namespace kit {

class HttpSession;

class StoreLookup {
public:
    struct Answer {
        // The service answered (any status); false when the connection failed
        // or timed out.
        bool received = false;
        int statusCode = 0;
        QByteArray body;
        // The body read as JSON (fragments too); invalid when it is not JSON.
        QVariant json;
        QString error;
    };
    using Handler = std::function<void(const Answer&)>;

    static constexpr double timeout = 20;

    StoreLookup();
    ~StoreLookup();   // lookups still running are cancelled and report nothing

    // Looks up the store id of the setting "storeId".
    HttpOperationPtr lookup(Handler handler);
    HttpOperationPtr lookup(const QString& storeId, Handler handler);

    // "<base>/lookup?id=<storeId percent-escaped as UTF-8>".
    static QUrl lookupUrl(const QString& base, const QString& storeId);

private:
    std::unique_ptr<HttpSession> m_session;
};

} // namespace kit
