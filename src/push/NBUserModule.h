#pragma once
// Login module (types 1000-1999): logs the signed-in user in once the stream
// is connected, logs out on request, and reports when the server says the
// account has logged in elsewhere (1005).
//
// The login frame carries the session token in the clear: the push server
// speaks plain TCP only.

#include "NBModule.h"
#include "NBUserModuleDelegate.h"

#include <QVariant>
#include <atomic>

enum NBUserModuleState : int {
    NBUserModuleStateNone = -1,
    NBUserModuleStateConnected = 0,
    NBUserModuleStateLogging = 1,
    NBUserModuleStateAuthenticated = 2,
    NBUserModuleStateAuthenticateFailed = 3,
    NBUserModuleStateRemoteLogin = 4,
    NBUserModuleStateLoggingOut = 5,
    NBUserModuleStateLoggedOut = 6,
    NBUserModuleStateLogoutFailed = 7,
    NBUserModuleStateDisconnected = 8,
};

class NBUserModule : public NBModule {
public:
    static constexpr std::uint16_t kRemoteLoginType = 1005;

    NBUserModule();

    void login();
    void manualLogin() { login(); }
    void loginOut();

    int state() const { return m_state.load(); }
    // "uid/resource" when both are set, else empty.
    QString jid() const;

    QString token() const;
    void setToken(const QString& token);
    // A number is turned into its decimal text at login.
    QVariant uid() const;
    void setUid(const QVariant& uid);
    QString resource() const;
    void setResource(const QString& resource);
    QString deviceToken() const;
    void setDeviceToken(const QString& deviceToken);
    bool autoLogin() const { return m_autoLogin.load(); }
    void setAutoLogin(bool autoLogin) { m_autoLogin = autoLogin; }
    void setNbUserModuleDelegate(const std::weak_ptr<NBUserModuleDelegate>& delegate);

    void nbStreamDidConnect(const std::shared_ptr<NBStream>& stream) override;
    void nbStreamDidDisconnect(const std::shared_ptr<NBStream>& stream, const std::optional<NBError>& error) override;
    void nbStreamDidReceivePacket(const std::shared_ptr<NBStream>& stream,
                                  const std::shared_ptr<NBPacket>& packet) override;

private:
    // Calls the listener when there is one; false otherwise.
    bool informDelegate(const std::function<void(NBUserModuleDelegate&)>& fn);

    std::atomic<int> m_state{NBUserModuleStateNone};
    std::atomic<bool> m_autoLogin{true};
    mutable std::mutex m_fieldsMutex;
    QString m_token;
    QVariant m_uid;
    QString m_resource;
    QString m_deviceToken;
    std::weak_ptr<NBUserModuleDelegate> m_delegate;
};
