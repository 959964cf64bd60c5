#pragma once
// Where the application's remote-notification registration gets its device
// token from. The push service's stand-in implements it; the default answers
// a fixed token on the next turn of the main queue.

#include <QByteArray>
#include <QString>
#include <functional>

namespace kit {

class RemoteNotificationTokenSource {
public:
    using TokenHandler = std::function<void(const QByteArray& token)>;
    using ErrorHandler = std::function<void(const QString& error)>;

    virtual ~RemoteNotificationTokenSource() = default;
    // Exactly one of the handlers runs later on the main queue.
    virtual void requestToken(TokenHandler onToken, ErrorHandler onError) = 0;
};

// Answers `token` (or fails with `error` when one is set) on the next turn.
class FixedTokenSource : public RemoteNotificationTokenSource {
public:
    explicit FixedTokenSource(QByteArray token = defaultToken(), QString error = {});
    void requestToken(TokenHandler onToken, ErrorHandler onError) override;
    static QByteArray defaultToken();

private:
    QByteArray m_token;
    QString m_error;
};

} // namespace kit
