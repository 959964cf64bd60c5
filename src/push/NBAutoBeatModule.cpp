/*
 * Sends a beat in reply to each beat that arrives as unparsed data, and can send one by itself
 * after a quiet spell. A connect report and each packet sent or received restart a one-shot timer
 * on the module's queue, so it fires only once a full interval has passed without them; a
 * disconnect or destruction cancels it. The interval and the timer share one mutex.
 */
#include "NBAutoBeatModule.h"

#include "NBBeat.h"

#include "kit/foundation/DispatchQueue.h"
#include "NBDebugLog.h"

NBAutoBeatModule::NBAutoBeatModule() : NBModule(QStringLiteral("NBAutoBeatModule"), 0, 0) {}

NBAutoBeatModule::~NBAutoBeatModule() { cancelBeatTimer(); }

bool NBAutoBeatModule::checkIfModulePacket(const NBHeader& header) const { return NBBeat::isBeatPacket(header); }

double NBAutoBeatModule::beatInterval() const {
    std::lock_guard lock(m_timerMutex);
    return m_beatInterval;
}

// A timer already running keeps its old interval; the new one counts from the next
// resetBeatTimer().
void NBAutoBeatModule::setBeatInterval(double seconds) {
    std::lock_guard lock(m_timerMutex);
    m_beatInterval = seconds;
}

void NBAutoBeatModule::receivedBeat(const QByteArray& data) {
    if (!NBBeat::isBeatData(data)) return;
    nb::debugLog(QStringLiteral("didReceivedBeatPacket:\n%1").arg(QString::fromLatin1(data.toHex())));
    sendBeatResponse();
}

void NBAutoBeatModule::sendBeatResponse() { sendPacket(NBBeat::beatPacket()); }

void NBAutoBeatModule::resetBeatTimer() {
    std::lock_guard lock(m_timerMutex);
    // Zero or less means no beats of its own. This returns before the timer is touched, so
    // stopping a running one takes cancelBeatTimer().
    if (m_beatInterval <= 0) return;
    if (m_beatTimer) m_beatTimer->invalidate();
    // The module owns the timer, so a strong reference in its callback would form a cycle and hold
    // off the destructor.
    std::weak_ptr<NBModule> weak = weak_from_this();
    m_beatTimer = kit::Timer::scheduled(
        m_beatInterval, false,
        [weak](kit::Timer& fired) {
            if (auto self = std::static_pointer_cast<NBAutoBeatModule>(weak.lock())) self->beatHit(fired);
        },
        &moduleQueue());
}

void NBAutoBeatModule::cancelBeatTimer() {
    std::lock_guard lock(m_timerMutex);
    if (m_beatTimer) m_beatTimer->invalidate();
    m_beatTimer.reset();
}

void NBAutoBeatModule::beatHit(const kit::Timer& fired) {
    {
        // A timer replaced while its fire was on the way does nothing.
        std::lock_guard lock(m_timerMutex);
        if (m_beatTimer.get() != &fired) return;
        m_beatTimer.reset();
    }
    // The lock is already released here, because a send report ends in resetBeatTimer(), which
    // takes the same non-recursive mutex.
    nb::debugLog(QStringLiteral("beatHit"));
    sendPacket(NBBeat::beatPacket(), [](const std::shared_ptr<NBPacket>&) {});
}

void NBAutoBeatModule::nbStreamDidConnect(const std::shared_ptr<NBStream>&) { resetBeatTimer(); }

void NBAutoBeatModule::nbStreamDidDisconnect(const std::shared_ptr<NBStream>&, const std::optional<NBError>&) {
    cancelBeatTimer();
}

void NBAutoBeatModule::nbStreamDidNotParseData(const std::shared_ptr<NBStream>&, const QByteArray& data) {
    receivedBeat(data);
}

void NBAutoBeatModule::nbStreamDidSendPacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBHeader>&) {
    resetBeatTimer();
}

void NBAutoBeatModule::nbStreamDidReceivePacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBPacket>&) {
    resetBeatTimer();
}
