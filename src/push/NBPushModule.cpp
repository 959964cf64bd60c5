/*
 * Turns 6001 packets into NBPush objects and hands each to the listener, if one is alive.
 */
#include "NBPushModule.h"

#include "NBPacket.h"
#include "NBPush.h"

NBPushModule::NBPushModule() : NBModule(QStringLiteral("NBPushModule"), 6000, 6001) {}

void NBPushModule::setNbPushModuleDelegate(const std::weak_ptr<NBPushModuleDelegate>& delegate) {
    std::lock_guard lock(m_delegateMutex);
    m_delegate = delegate;
}

// The packet must not be null; the stream callback below checks that. A packet without a
// dictionary still yields a push, built from an invalid QVariant.
void NBPushModule::reveivedPushPacket(const std::shared_ptr<NBPacket>& packet) {
    auto push = NBResponse::modelObjectWithDict<NBPush>(packet->messageDict() ? QVariant(*packet->messageDict())
                                                                               : QVariant());
    std::shared_ptr<NBPushModuleDelegate> delegate;
    {
        // Locked only to fetch the listener, so its callback may set a new delegate.
        std::lock_guard lock(m_delegateMutex);
        delegate = m_delegate.lock();
    }
    if (delegate) delegate->nbPushModuleDidReceivePush(*this, push);
}

void NBPushModule::nbStreamDidReceivePacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBPacket>& packet) {
    if (!packet || didReceivePacket(packet)) return;
    if (packet->messageType() == kPushType) reveivedPushPacket(packet);
}
