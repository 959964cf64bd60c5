#pragma once
// The device-token stand-in of the notification service: hands out a token
// (by default 32 bytes stable for this installation) or, when told to, a
// failure. The answer always comes on a later main-queue turn, never inside
// the request. The app installs it with Application::setTokenSource().

#include "kit/ui/RemoteNotificationTokenSource.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>

namespace kit {

class ConfigurableTokenSource : public RemoteNotificationTokenSource {
public:
    static std::shared_ptr<ConfigurableTokenSource> shared();

    void requestToken(TokenHandler onToken, ErrorHandler onError) override;

    void setToken(const QByteArray& token);
    // Requests fail with `message` until a token is set again.
    void setFailure(const QString& message);
    QByteArray token() const;
    void reset();   // back to the default token

private:
    mutable std::mutex m_mutex;
    QByteArray m_token;     // empty: the default
    QString m_failure;
};

} // namespace kit
