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
    if (m_beatInterval <= 0) return;
    if (m_beatTimer) kit::Scheduler::instance().cancel(m_beatTimer);
    std::weak_ptr<NBModule> weak = weak_from_this();
    auto id = std::make_shared<kit::WorkId>(0);
    m_beatTimer = kit::Scheduler::instance().schedule(
        m_beatInterval,
        [weak, id] {
            if (auto self = std::static_pointer_cast<NBAutoBeatModule>(weak.lock())) self->beatHit(*id);
        },
        &moduleQueue());
    *id = m_beatTimer;
}

void NBAutoBeatModule::cancelBeatTimer() {
    std::lock_guard lock(m_timerMutex);
    if (m_beatTimer) kit::Scheduler::instance().cancel(m_beatTimer);
    m_beatTimer = 0;
}

void NBAutoBeatModule::beatHit(kit::WorkId fired) {
    {
        std::lock_guard lock(m_timerMutex);
        if (!m_beatTimer || m_beatTimer != fired) return;
        m_beatTimer = 0;
    }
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
