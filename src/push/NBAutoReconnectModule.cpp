/*
 * Reconnects the stream by itself on three occasions: the network status changes to a reachable
 * one, a connection attempt times out, or no traffic is reported for the free interval. All three
 * end in startReconnect(), which closes an open connection and connects again a second later. The
 * first two spend an attempt from a count that activation and each successful connection refill;
 * the idle timer spends none. The count is touched only through executeSyncBlock(), the status is
 * atomic, and m_mutex guards the monitor and the timer.
 */
#include "NBAutoReconnectModule.h"

#include "NBDebugLog.h"
#include "NBStream.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/net/Reachability.h"

namespace {

std::mutex g_monitorFactoryMutex;

// General reachability from the platform's monitor.
std::shared_ptr<void> platformMonitor(std::function<void(int)> onStatus) {
    // The deleter travels with the pointer when it becomes a shared_ptr<void>, so dropping the
    // last reference stops the monitor before freeing it.
    auto monitor = std::shared_ptr<kit::Reachability>(new kit::Reachability(), [](kit::Reachability* r) {
        r->stop();
        delete r;
    });
    monitor->setStatusHandler([onStatus](kit::Reachability::Status status) { onStatus(int(status)); });
    monitor->start();
    return monitor;
}

NBAutoReconnectModule::MonitorFactory& monitorFactory() {
    static NBAutoReconnectModule::MonitorFactory factory = platformMonitor;
    return factory;
}

} // namespace

void NBAutoReconnectModule::setMonitorFactory(MonitorFactory factory) {
    std::lock_guard lock(g_monitorFactoryMutex);
    monitorFactory() = factory ? std::move(factory) : MonitorFactory(platformMonitor);
}

NBAutoReconnectModule::NBAutoReconnectModule() : NBModule(QStringLiteral("NBAutoReconnectModule"), 0, 0) {}

NBAutoReconnectModule::~NBAutoReconnectModule() {
    // Declared outside the locked block so that the monitor is released, and possibly stopped,
    // after m_mutex is free.
    std::shared_ptr<void> monitor;
    {
        std::lock_guard lock(m_mutex);
        monitor.swap(m_monitor);
        if (m_reconnectTimer) m_reconnectTimer->invalidate();
        m_reconnectTimer.reset();
    }
}

std::shared_ptr<NBAutoReconnectModule> NBAutoReconnectModule::make() {
    // weak_from_this() is still empty inside a constructor. Monitoring started there would get a
    // handler that drops every status, so it starts once the shared pointer exists.
    auto module = std::make_shared<NBAutoReconnectModule>();
    module->setupNetworkMonitoring();
    return module;
}

bool NBAutoReconnectModule::activate(const std::shared_ptr<NBStream>& stream) {
    if (!NBModule::activate(stream)) return false;
    // The count starts at 0, so without this no attempt would be allowed before the first
    // successful connection. A limit set later applies from the next refill.
    resetAttemptReconnectTimes();
    return true;
}

unsigned NBAutoReconnectModule::remainingAttempts() const {
    unsigned n = 0;
    const_cast<NBAutoReconnectModule*>(this)->executeSyncBlock([&] { n = m_remainingAttempts; });
    return n;
}

void NBAutoReconnectModule::resetAttemptReconnectTimes() {
    executeSyncBlock([this] { m_remainingAttempts = m_attemptReconnectTimes; });
}

void NBAutoReconnectModule::decreaseAttemptReconnectTimes() {
    executeSyncBlock([this] {
        // The count is unsigned: going below 0 would wrap to a huge number and lift the limit.
        if (m_remainingAttempts > 0) --m_remainingAttempts;
    });
}

bool NBAutoReconnectModule::shouldAttemptReconnect() const {
    return remainingAttempts() > 0;
}

void NBAutoReconnectModule::setupNetworkMonitoring() {
    MonitorFactory factory;
    {
        std::lock_guard lock(g_monitorFactoryMutex);
        // Copied so that the factory runs without the lock held.
        factory = monitorFactory();
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_monitor) return;
        // Forgetting the old status makes the new monitor's first report a mere starting point.
        // For example, -1 to 2 is only recorded, 2 to 0 finds no network, and 0 to 1 reconnects.
        m_status = kStatusUnknown;
    }
    if (!factory) return;
    std::weak_ptr<NBModule> weak = weak_from_this();
    auto monitor = factory([weak](int status) {
        if (auto self = std::static_pointer_cast<NBAutoReconnectModule>(weak.lock())) self->networkDidChanged(status);
    });
    std::lock_guard lock(m_mutex);
    // m_mutex was free while the factory ran, so another caller may have stored a monitor first.
    // That one stays, and this one is released on return.
    if (!m_monitor) m_monitor = std::move(monitor);
}

void NBAutoReconnectModule::teardownNetworkMonitoring() {
    // Declared before the lock, hence destroyed after it: the monitor is not released under
    // m_mutex.
    std::shared_ptr<void> monitor;
    std::lock_guard lock(m_mutex);
    monitor.swap(m_monitor);
}

bool NBAutoReconnectModule::isMonitoring() const {
    std::lock_guard lock(m_mutex);
    return bool(m_monitor);
}

void NBAutoReconnectModule::networkDidChanged(int status) {
    const int old = m_status.exchange(status);
    if (old >= 0 && old != status) attemptReconnectWithReachabilityStatus(status);
}

void NBAutoReconnectModule::attemptReconnectWithReachabilityStatus(int status) {
    // Without a known, reachable network nothing is tried and no attempt is spent.
    if (status <= kStatusNotReachable || !shouldAttemptReconnect()) return;
    decreaseAttemptReconnectTimes();
    startReconnect();
}

void NBAutoReconnectModule::startReconnect() {
    auto stream = nbStream();
    if (!stream || stream->isConnecting()) return;
    if (stream->isConnected()) stream->disconnect();
    // The pending connect does not keep the stream alive; if it is gone after the second, nothing
    // happens.
    std::weak_ptr<NBStream> weak = stream;
    kit::Scheduler::instance().schedule(
        1.0,
        [weak] {
            if (auto s = weak.lock()) s->connect();
        },
        &stream->nubixQueue());
}

void NBAutoReconnectModule::resetReconnectTimer() {
    // Zero or less turns the idle reconnect off, though a timer already running is left alone.
    const double interval = m_maxFreeInterval.load();
    if (interval <= 0) return;
    std::lock_guard lock(m_mutex);
    if (m_reconnectTimer) m_reconnectTimer->invalidate();
    std::weak_ptr<NBModule> weak = weak_from_this();
    m_reconnectTimer = kit::Timer::scheduled(
        interval, false,
        [weak](kit::Timer& fired) {
            if (auto self = std::static_pointer_cast<NBAutoReconnectModule>(weak.lock())) self->reconnectHit(fired);
        },
        &moduleQueue());
}

void NBAutoReconnectModule::cancelReconnectTimer() {
    std::lock_guard lock(m_mutex);
    if (m_reconnectTimer) m_reconnectTimer->invalidate();
    m_reconnectTimer.reset();
}

void NBAutoReconnectModule::reconnectHit(const kit::Timer& fired) {
    {
        // A timer replaced while its fire was on the way does nothing.
        std::lock_guard lock(m_mutex);
        if (m_reconnectTimer.get() != &fired) return;
        m_reconnectTimer.reset();
    }
    nb::debugLog(QStringLiteral("reconnectHit"));
    startReconnect();
}

void NBAutoReconnectModule::nbStreamDidConnect(const std::shared_ptr<NBStream>&) {
    // Does nothing while a monitor is running; it matters after a disconnect that tore the monitor
    // down.
    setupNetworkMonitoring();
    resetAttemptReconnectTimes();
    resetReconnectTimer();
}

void NBAutoReconnectModule::nbStreamDidDisconnect(const std::shared_ptr<NBStream>&, const std::optional<NBError>& error) {
    // After a timeout the monitor stays, so a later network change can still trigger a reconnect,
    // and the last known status decides whether to retry now. Any other disconnect stops both
    // monitor and timer until the next connection.
    if (error && error->code == NBError::kConnectTimeout) {
        attemptReconnectWithReachabilityStatus(m_status.load());
        return;
    }
    teardownNetworkMonitoring();
    cancelReconnectTimer();
}

void NBAutoReconnectModule::nbStreamDidNotParseData(const std::shared_ptr<NBStream>&, const QByteArray&) {
    resetReconnectTimer();
}

void NBAutoReconnectModule::nbStreamDidSendPacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBHeader>&) {
    resetReconnectTimer();
}

void NBAutoReconnectModule::nbStreamDidReceivePacket(const std::shared_ptr<NBStream>&,
                                                     const std::shared_ptr<NBPacket>& packet) {
    didReceivePacket(packet);
    resetReconnectTimer();
}
