#include "ConfigurableTokenSource.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"

#include <QCryptographicHash>

namespace kit {

ConfigurableTokenSource& ConfigurableTokenSource::shared() {
    static ConfigurableTokenSource source;
    return source;
}

QByteArray ConfigurableTokenSource::token() const {
    if (!m_token.isEmpty()) return m_token;
    return QCryptographicHash::hash(Bundle::dataDirectory().toUtf8() + "/device-token",
                                    QCryptographicHash::Sha256);
}

void ConfigurableTokenSource::setToken(const QByteArray& token) {
    m_token = token;
    m_failure.clear();
}

void ConfigurableTokenSource::setFailure(const QString& message) {
    m_failure = message.isEmpty() ? QStringLiteral("remote notifications are not available") : message;
}

void ConfigurableTokenSource::reset() {
    m_token.clear();
    m_failure.clear();
}

void ConfigurableTokenSource::requestToken(Handler handler) {
    if (!handler) return;
    QString failure = m_failure;
    QByteArray token = failure.isEmpty() ? this->token() : QByteArray();
    kit::async([handler = std::move(handler), token, failure] { handler(token, failure); });
}

} // namespace kit
