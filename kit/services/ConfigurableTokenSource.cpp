/*
 * Answers token requests from two fields under one mutex: a failure text, which wins when set, and
 * a token. Each request copies its answer before kit::async delivers it, so later setter calls
 * leave that answer unchanged.
 */
#include "ConfigurableTokenSource.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"

#include <QCryptographicHash>

namespace kit {

std::shared_ptr<ConfigurableTokenSource> ConfigurableTokenSource::shared() {
    static auto source = std::make_shared<ConfigurableTokenSource>();
    return source;
}

QByteArray ConfigurableTokenSource::token() const {
    std::lock_guard lock(m_mutex);
    if (!m_token.isEmpty()) return m_token;
    // The hash depends on the data directory's path alone, so it stays the same while that path
    // does.
    return QCryptographicHash::hash(Bundle::dataDirectory().toUtf8() + "/device-token",
                                    QCryptographicHash::Sha256);
}

void ConfigurableTokenSource::setToken(const QByteArray& token) {
    std::lock_guard lock(m_mutex);
    m_token = token;
    m_failure.clear();
}

void ConfigurableTokenSource::setFailure(const QString& message) {
    std::lock_guard lock(m_mutex);
    // requestToken reads an empty m_failure as success, so an empty message needs a substitute
    // text.
    m_failure = message.isEmpty() ? QStringLiteral("remote notifications are not available") : message;
}

void ConfigurableTokenSource::reset() {
    std::lock_guard lock(m_mutex);
    m_token.clear();
    m_failure.clear();
}

void ConfigurableTokenSource::requestToken(TokenHandler onToken, ErrorHandler onError) {
    QString failure;
    {
        // This lock must end before token() runs: it takes the same non-recursive mutex.
        std::lock_guard lock(m_mutex);
        failure = m_failure;
    }
    QByteArray value = failure.isEmpty() ? token() : QByteArray();
    kit::async([onToken = std::move(onToken), onError = std::move(onError), value, failure] {
        if (!failure.isEmpty()) {
            if (onError) onError(failure);
        } else if (onToken) {
            onToken(value);
        }
    });
}

} // namespace kit
