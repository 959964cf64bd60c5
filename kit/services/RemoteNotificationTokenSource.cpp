/*
 * Holds one token or failure message for the whole process and gives it to callers on a later
 * turn. A failure wins over a token: while one is set, requests get the message and an empty
 * token, until setToken() or reset() clears it.
 */
#include "RemoteNotificationTokenSource.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"

#include <QCryptographicHash>

namespace kit {

RemoteNotificationTokenSource& RemoteNotificationTokenSource::shared() {
    static RemoteNotificationTokenSource source;
    return source;
}

QByteArray RemoteNotificationTokenSource::token() const {
    if (!m_token.isEmpty()) return m_token;
    return QCryptographicHash::hash(Bundle::dataDirectory().toUtf8() + "/device-token",
                                    QCryptographicHash::Sha256);
}

void RemoteNotificationTokenSource::setToken(const QByteArray& token) {
    m_token = token;
    m_failure.clear();
}

void RemoteNotificationTokenSource::setFailure(const QString& message) {
    m_failure = message.isEmpty() ? QStringLiteral("remote notifications are not available") : message;
}

void RemoteNotificationTokenSource::reset() {
    m_token.clear();
    m_failure.clear();
}

void RemoteNotificationTokenSource::requestToken(Handler handler) {
    if (!handler) return;
    // Both values are captured now, so a later setToken() or reset() doesn't alter an answer
    // already queued.
    QString failure = m_failure;
    QByteArray token = failure.isEmpty() ? this->token() : QByteArray();
    kit::async([handler = std::move(handler), token, failure] { handler(token, failure); });
}

} // namespace kit
