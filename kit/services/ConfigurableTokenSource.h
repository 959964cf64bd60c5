#pragma once
// Where the device token for remote notifications comes from. The answer
// always comes on a later main-queue turn, never inside the request.

#include <QByteArray>
#include <QString>
#include <functional>

namespace kit {

class ConfigurableTokenSource {
public:
    // `error` is empty when a token came.
    using Handler = std::function<void(const QByteArray& token, const QString& error)>;

    static ConfigurableTokenSource& shared();

    void requestToken(Handler handler);

    // The token handed out: by default 32 bytes stable for this installation
    // (its data directory).
    void setToken(const QByteArray& token);
    // Requests fail with `message` until a token is set again.
    void setFailure(const QString& message);
    QByteArray token() const;
    void reset();   // back to the default token

private:
    ConfigurableTokenSource() = default;
    QByteArray m_token;     // empty: the default
    QString m_failure;
};

} // namespace kit
