#pragma once
// Ties the push client to the application: owns the one push stream and its
// modules, connects when the home page announces a loaded profile and when
// the application returns to the foreground, disconnects in the background,
// logs the signed-in user in after every connection, adds the push and
// system-notice modules once the login is accepted, logs out at sign-out, and
// tears everything down when the account has logged in elsewhere.

#include "NBStreamDelegate.h"
#include "NBUserModuleDelegate.h"
#include "PushSession.h"

#include "kit/foundation/NotificationCenter.h"

#include <QList>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class NBAutoBeatModule;
class NBAutoReconnectModule;
class NBPushModule;
class NBSystemNoticeModule;
class NBUserModule;
class NubixPushManager;

class NBAdapter : public NBStreamDelegate,
                  public NBUserModuleDelegate,
                  public std::enable_shared_from_this<NBAdapter> {
public:
    static constexpr int kReconnectAttempts = 5;
    static constexpr double kMaxFreeInterval = 200.0;
    static constexpr int kDefaultPort = 7001;
    // A connection lost while a user is signed in and the app is in front
    // comes back after 1, 2, 4 … seconds, never more than this apart.
    static constexpr double kFirstRetryDelay = 1.0;
    static constexpr double kMaxRetryDelay = 60.0;

    static QString loginNotification() { return QStringLiteral("loginNubixNotification"); }
    static QString logoutNotification() { return QStringLiteral("LoginOutSuccessfullyNotification"); }
    static QString didEnterBackgroundNotification();
    static QString didBecomeActiveNotification();

    static std::shared_ptr<NBAdapter> sharedInstance();
    // Tests: tears the adapter down; the next sharedInstance() is a new one.
    static void resetForTesting();
    // At exit: tears the adapter down and lets the push queues finish.
    static void shutdown();

    ~NBAdapter() override;

    void setupNBStream();
    void connect();
    void disconnect();
    void shouldReconnect();
    // The delay of the next retry after a lost connection, in seconds.
    double nextRetryDelay() const;
    bool isRetryScheduled() const;

    std::shared_ptr<NubixPushManager> nubixPushManager();
    std::shared_ptr<NBAutoReconnectModule> nbAutoReconnectModule() const;
    void setNbAutoReconnectModule(const std::shared_ptr<NBAutoReconnectModule>& module);

    // What the adapter holds now (tests and diagnostics).
    std::shared_ptr<NBStream> stream() const;
    std::shared_ptr<NBUserModule> userModule() const;
    std::shared_ptr<NBPushModule> pushModule() const;
    std::shared_ptr<NBSystemNoticeModule> systemNoticeModule() const;
    bool hasBeatModule() const;

    // Stream reports (on the stream's queue).
    void nbStreamDidConnect(const std::shared_ptr<NBStream>& stream) override;
    void nbStreamDidDisconnect(const std::shared_ptr<NBStream>& stream, const std::optional<NBError>& error) override;
    void nbStreamDidReceivePacket(const std::shared_ptr<NBStream>& stream,
                                  const std::shared_ptr<NBPacket>& packet) override;
    // Login module reports.
    void nbUserModuleDidAuthenticate(NBUserModule& module, const std::shared_ptr<NBResponse>& response) override;
    void nbUserModuleDidLoginOut(NBUserModule& module, const std::shared_ptr<NBResponse>& response) override;
    void nbUserModuleDidNotLoginOut(NBUserModule& module, const std::shared_ptr<NBResponse>& response) override;
    void nbUserModuleDidRemoteLogin(NBUserModule& module) override;

private:
    NBAdapter();
    void installNotifications();
    void uninstallNotifications();
    void applicationDidEnterBackground();
    void applicationDidBecomeActive();
    void loginNBUser();
    // Whether the connection's login is (or will be) the one of `session`.
    bool loginServesSession(const PushSession::Info& session) const;
    void systemDidLogoutSuccessfully();

    std::shared_ptr<NBStream> initStream();
    void addNonAuthenticateModules(const std::shared_ptr<NBStream>& stream);
    void addAuthenticateModules(const std::shared_ptr<NBStream>& stream);
    void removeNonAuthenticateModules();
    void removeAuthenticateModules();
    void removeAllActivatedModules();
    void teardownStream();
    void doSomethingForLoginRemotely() {}
    // The lost-connection retry (main thread).
    void scheduleRetry();
    void retryConnect();
    void cancelRetry();
    bool shouldRetry() const;

    mutable std::recursive_mutex m_mutex;
    std::shared_ptr<NBStream> m_stream;
    std::shared_ptr<NBUserModule> m_userModule;
    std::shared_ptr<NBAutoBeatModule> m_beatModule;
    std::shared_ptr<NBAutoReconnectModule> m_reconnectModule;
    std::shared_ptr<NBPushModule> m_pushModule;
    std::shared_ptr<NBSystemNoticeModule> m_systemNoticeModule;
    std::shared_ptr<NubixPushManager> m_pushManager;
    // Push and notice frames that came after the login was sent and before
    // the modules that read them were added (the server may send them right
    // behind the login answer). On the stream's queue only.
    QList<std::shared_ptr<NBPacket>> m_earlyFrames;
    static constexpr qsizetype kMaxEarlyFrames = 200;
    // Set from the modules' set-up until the stream's queue has reached the
    // end of what was queued at that moment: frames cut before the modules
    // listened still reach the adapter meanwhile and are handed to them.
    // On the stream's queue only.
    bool m_handingOver = false;
    void handOver(const std::shared_ptr<NBStream>& stream, const std::shared_ptr<NBPacket>& packet,
                  const std::shared_ptr<NBPushModule>& push, const std::shared_ptr<NBSystemNoticeModule>& notices);

    // Set on the main thread when a connection is closed to log in for the
    // session signed in now; the close reconnects (stream's queue).
    std::atomic<bool> m_connectWhenClosed{false};

    // Main thread only.
    int m_retries = 0;
    quint64 m_retryWork = 0;

    kit::ObserverToken m_backgroundObserver;
    kit::ObserverToken m_loginObserver;
    kit::ObserverToken m_logoutObserver;
    kit::ObserverToken m_activeObserver;
    kit::ObserverToken m_terminateObserver;
};
