/*
 * Turns system packets into models and reports them to the module's listeners. A packet from the
 * stream goes to didReceivePacket first; if that returns false, its type selects a received
 * method, which builds the model and invokes the listeners. Offline pages come either as the
 * answer to a query or as packets of type 9006, and both ways end in informOfflineList.
 */
#include "NBSystemNoticeModule.h"

#include "NBList.h"
#include "NBPacket.h"
#include "NBPacketFactory.h"
#include "NBRange.h"
#include "NBSystemOfflineMessage.h"

namespace {

QVariant noticeBodyOf(const std::shared_ptr<NBPacket>& packet) {
    // A packet without a dictionary gives an invalid value, which parseWithDictKeys ignores, so
    // listeners of the plain notices get a model with default fields, not null.
    return packet && packet->messageDict() ? QVariant(*packet->messageDict()) : QVariant();
}

} // namespace

NBSystemNoticeModule::NBSystemNoticeModule() : NBModule(QStringLiteral("NBSystemNoticeModule"), 9000, 9999) {}

void NBSystemNoticeModule::addDelegate(std::shared_ptr<NBSystemNoticeDelegate> delegate, kit::DispatchQueue* queue) {
    m_delegates.addDelegate(std::move(delegate), queue);
}

void NBSystemNoticeModule::removeDelegate(const NBSystemNoticeDelegate* delegate, kit::DispatchQueue* queue) {
    m_delegates.removeDelegate(delegate, queue);
}

void NBSystemNoticeModule::querySystemOfflineMessageWithStartId(const QVariant& startId, const QVariant& endId) {
    auto packet = NBPacketFactory::systemOfflineMessagePagePacket();
    QVariantMap body{{QStringLiteral("endId"), endId}};
    // An invalid startId is left out of the body, while endId is put in whatever it holds.
    if (startId.isValid()) body.insert(QStringLiteral("startId"), startId);
    packet->setMessageDict(body);
    // Weak, so a query still waiting for its answer does not keep the module alive.
    std::weak_ptr<NBModule> weak = weak_from_this();
    sendPacket(packet, [weak](const std::shared_ptr<NBPacket>& answer) {
        auto self = std::static_pointer_cast<NBSystemNoticeModule>(weak.lock());
        // A null answer means none came in time; listeners are not told.
        if (!self || !answer) return;
        self->informOfflineList(answer);
    });
}

void NBSystemNoticeModule::informOfflineList(const std::shared_ptr<NBPacket>& packet) {
    auto list = NBList::modelObjectWithDict<NBSystemOfflineMessage>(noticeBodyOf(packet));
    // Listeners receive a plain reference to the module, so the captured pointer keeps it alive
    // until their calls have run.
    auto self = std::static_pointer_cast<NBSystemNoticeModule>(shared_from_this());
    m_delegates.invoke([self, list](NBSystemNoticeDelegate& d) {
        d.nbSystemNoticeMuduleDidReceiveSystemOfflineMessageList(*self, list);
    });
}

void NBSystemNoticeModule::receivedForceClosePacket(const std::shared_ptr<NBPacket>& packet) {
    // Built once and shared: a listener that changes the model changes it for the others too.
    auto response = NBResponse::modelObjectWithDict<NBResponse>(noticeBodyOf(packet));
    auto self = std::static_pointer_cast<NBSystemNoticeModule>(shared_from_this());
    m_delegates.invoke([self, response](NBSystemNoticeDelegate& d) {
        d.nbSystemNoticeMuduleDidReceiveSystemForceClose(*self, response);
    });
}

void NBSystemNoticeModule::receivedUnauthorizedPacket(const std::shared_ptr<NBPacket>& packet) {
    auto response = NBResponse::modelObjectWithDict<NBResponse>(noticeBodyOf(packet));
    auto self = std::static_pointer_cast<NBSystemNoticeModule>(shared_from_this());
    m_delegates.invoke([self, response](NBSystemNoticeDelegate& d) {
        d.nbSystemNoticeMuduleDidReceiveSystemUnauthorized(*self, response);
    });
}

void NBSystemNoticeModule::receivedNoticePacket(const std::shared_ptr<NBPacket>& packet) {
    auto response = NBResponse::modelObjectWithDict<NBResponse>(noticeBodyOf(packet));
    auto self = std::static_pointer_cast<NBSystemNoticeModule>(shared_from_this());
    m_delegates.invoke([self, response](NBSystemNoticeDelegate& d) {
        d.nbSystemNoticeMuduleDidReceiveSystemNotice(*self, response);
    });
}

void NBSystemNoticeModule::receivedOfflineMessagePacket(const std::shared_ptr<NBPacket>& packet) {
    // Without a body the range has invalid ids and a count of 0.
    auto range = NBResponse::modelObjectWithDict<NBRange>(noticeBodyOf(packet));
    auto self = std::static_pointer_cast<NBSystemNoticeModule>(shared_from_this());
    m_delegates.invoke([self, range](NBSystemNoticeDelegate& d) {
        d.nbSystemNoticeMuduleDidReceiveSystemOfflineMessage(*self, range);
    });
}

void NBSystemNoticeModule::receivedOfflineMessagePagePacket(const std::shared_ptr<NBPacket>& packet) {
    informOfflineList(packet);
}

void NBSystemNoticeModule::nbStreamDidReceivePacket(const std::shared_ptr<NBStream>&,
                                                    const std::shared_ptr<NBPacket>& packet) {
    // When didReceivePacket returns true the switch is skipped, so a packet is not handled twice.
    if (!packet || didReceivePacket(packet)) return;
    switch (packet->messageType()) {
    case 9000: receivedForceClosePacket(packet); break;
    case 9001: receivedUnauthorizedPacket(packet); break;
    case 9002: receivedNoticePacket(packet); break;
    case 9004: receivedOfflineMessagePacket(packet); break;
    case 9006: receivedOfflineMessagePagePacket(packet); break;
    // Types without a case, such as 9003, are ignored.
    default: break;
    }
}
