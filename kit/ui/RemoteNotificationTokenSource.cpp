/*
 * Answers a token request from values fixed at construction: a non-empty error goes to the error
 * handler, otherwise the token goes to the token handler.
 */
#include "RemoteNotificationTokenSource.h"

#include "kit/foundation/Clock.h"

namespace kit {

FixedTokenSource::FixedTokenSource(QByteArray token, QString error)
    : m_token(std::move(token)), m_error(std::move(error)) {}

QByteArray FixedTokenSource::defaultToken() {
    return QByteArray::fromHex("6a3f09c1d24e7b5580f1a2c3d4e5f60718293a4b5c6d7e8f9001a2b3c4d5e6f7");
}

void FixedTokenSource::requestToken(TokenHandler onToken, ErrorHandler onError) {
    // Copies, so the queued call does not need this object to be alive.
    QByteArray token = m_token;
    QString error = m_error;
    kit::async([token, error, onToken, onError] {
        if (!error.isEmpty()) {
            if (onError) onError(error);
        } else if (onToken) {
            onToken(token);
        }
    });
}

} // namespace kit
