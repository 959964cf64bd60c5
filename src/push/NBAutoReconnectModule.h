#pragma once
// Drops and re-opens the push connection when the network becomes reachable
// again, when a connection attempt times out, and after a spell without any
// traffic. Network-triggered reconnects are limited between two successful
// connections; the idle reconnect is not.

#include "NBModule.h"

#include "kit/foundation/Clock.h"

#include <atomic>
#include <functional>

class NBAutoReconnectModule : public NBModule {
public:
    // Reachability statuses.
    static constexpr int kStatusUnknown = -1;
    static constexpr int kStatusNotReachable = 0;
    static constexpr int kStatusCellular = 1;
    static constexpr int kStatusWiFi = 2;

    // Makes the monitor behind setupNetworkMonitoring(): started with a
    // handler that it calls on the main thread once after starting and at
    // every change. The returned object stops the monitor when destroyed.
    using MonitorFactory = std::function<std::shared_ptr<void>(std::function<void(int)> onStatus)>;
    static void setMonitorFactory(MonitorFactory factory);   // null: the platform's monitor

    NBAutoReconnectModule();
    ~NBAutoReconnectModule() override;

    // Monitoring starts at creation; make() runs it once the object exists.
    static std::shared_ptr<NBAutoReconnectModule> make();

    bool activate(const std::shared_ptr<NBStream>& stream);

    unsigned attemptReconnectTimes() const { return m_attemptReconnectTimes.load(); }
    void setAttemptReconnectTimes(unsigned times) { m_attemptReconnectTimes = times; }
    double maxFreeInterval() const { return m_maxFreeInterval.load(); }
    void setMaxFreeInterval(double seconds) { m_maxFreeInterval = seconds; }
    unsigned remainingAttempts() const;
    int networkStatus() const { return m_status.load(); }

    void resetAttemptReconnectTimes();
    void decreaseAttemptReconnectTimes();
    bool shouldAttemptReconnect() const;

    void setupNetworkMonitoring();
    void teardownNetworkMonitoring();
    bool isMonitoring() const;
    void networkDidChanged(int status);
    void attemptReconnectWithReachabilityStatus(int status);

    void startReconnect();
    void manualReconnect() { startReconnect(); }

    void resetReconnectTimer();
    void cancelReconnectTimer();

    void nbStreamDidConnect(const std::shared_ptr<NBStream>& stream) override;
    void nbStreamDidDisconnect(const std::shared_ptr<NBStream>& stream, const std::optional<NBError>& error) override;
    void nbStreamDidNotParseData(const std::shared_ptr<NBStream>& stream, const QByteArray& data) override;
    void nbStreamDidSendPacket(const std::shared_ptr<NBStream>& stream, const std::shared_ptr<NBHeader>& packet) override;
    void nbStreamDidReceivePacket(const std::shared_ptr<NBStream>& stream,
                                  const std::shared_ptr<NBPacket>& packet) override;

private:
    void reconnectHit(const kit::Timer& fired);

    std::atomic<unsigned> m_attemptReconnectTimes{0};
    std::atomic<double> m_maxFreeInterval{0};
    unsigned m_remainingAttempts = 0;   // on the module's queue
    std::atomic<int> m_status{kStatusUnknown};

    mutable std::mutex m_mutex;
    std::shared_ptr<void> m_monitor;
    std::shared_ptr<kit::Timer> m_reconnectTimer;
};
