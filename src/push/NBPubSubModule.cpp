/*
 * Sends publish-subscribe requests and turns the answers and unrequested packets into model
 * objects. A 5018 packet lists ranges, and each range starts a chain of page queries, where every
 * answer asks for the next page until nextPage() gives none. Pages and single realtime messages
 * reach the same listener method. The listener is the state guarded here, by its own mutex.
 */
#include "NBPubSubModule.h"

#include "NBList.h"
#include "NBPacket.h"
#include "NBPacketFactory.h"
#include "NBPubSubMessage.h"
#include "NBPubSubRange.h"

namespace {

// An invalid QVariant stands for a null packet or one without a dictionary, so callers can pass
// any answer straight to modelObjectWithDict.
QVariant bodyOf(const std::shared_ptr<NBPacket>& packet) {
    return packet && packet->messageDict() ? QVariant(*packet->messageDict()) : QVariant();
}

} // namespace

NBPubSubModule::NBPubSubModule() : NBModule(QStringLiteral("NBPubSubModule"), 5000, 5999) {}

void NBPubSubModule::setNbPubSubDelegate(const std::weak_ptr<NBPubSubModuleDelegate>& delegate) {
    std::lock_guard lock(m_delegateMutex);
    m_delegate = delegate;
}

// Returns a strong pointer, which keeps the listener alive during the call made on it. The mutex
// is released before that call, so a listener may set another delegate from inside it without a
// deadlock.
std::shared_ptr<NBPubSubModuleDelegate> NBPubSubModule::delegate() {
    std::lock_guard lock(m_delegateMutex);
    return m_delegate.lock();
}

void NBPubSubModule::sendPubMessage(const std::shared_ptr<NBPubSubMessage>& message, quint64 pid,
                                    const std::function<void(const std::shared_ptr<NBResponse>&)>& response) {
    if (!message) return;
    auto packet = NBPacketFactory::sendPubPacket();
    QVariantMap body = message->NBPubSubMessageBody();
    // A pid of 0 counts as none and is left out of the body.
    if (pid != 0) body.insert(QStringLiteral("pid"), pid);
    packet->setMessageDict(body);
    sendPacket(packet, [response](const std::shared_ptr<NBPacket>& answer) {
        if (!answer || !response) return;
        response(NBResponse::modelObjectWithDict<NBResponse>(bodyOf(answer)));
    });
}

void NBPubSubModule::queryOfflineList(const std::shared_ptr<NBPubSubRange>& range, const std::optional<NBPage>& page,
                                      quint64 timestamp, const NBResponseBlock& response) {
    auto packet = NBPacketFactory::querySubDetailPacket();
    QVariantMap body;
    // This assignment replaces the whole map, so it has to come before the inserts below. A
    // default page and a range with pid 7 and no valid ids give pageNo 1, pageSize 20, pid 7.
    if (page) body = page->dictPage();
    if (range) {
        body.insert(QStringLiteral("pid"), range->pid);
        if (range->startId.isValid()) body.insert(QStringLiteral("startId"), range->startId);
        if (range->endId.isValid()) body.insert(QStringLiteral("endId"), range->endId);
    }
    if (timestamp != 0) body.insert(QStringLiteral("now"), timestamp);
    packet->setMessageDict(body);
    sendPacket(packet, response);
}

void NBPubSubModule::queryAllSubscribed(const NBPage& page, const NBResponseBlock& response) {
    auto packet = NBPacketFactory::queryAllSubscribedPacket();
    packet->setMessageDict(page.dictPage());
    sendPacket(packet, response);
}

void NBPubSubModule::startQueryOfflineOfPubSubNode(const std::shared_ptr<NBPubSubRange>& range, const NBPage& page) {
    // The callback holds the module weakly, so a pending answer does not keep it alive; an answer
    // that comes after it is gone is dropped. This needs the module to be owned by a shared_ptr,
    // otherwise the weak pointer is empty from the start.
    std::weak_ptr<NBModule> weak = weak_from_this();
    queryOfflineList(range, page, 0, [weak, range](const std::shared_ptr<NBPacket>& answer) {
        auto self = std::static_pointer_cast<NBPubSubModule>(weak.lock());
        if (!self || !answer) return;
        auto list = NBList::modelObjectWithDict<NBPubSubMessage>(bodyOf(answer));
        // The next page is requested before this one is delivered, with the same range; an empty
        // nextPage() ends the chain.
        if (auto next = list->nextPage()) self->startQueryOfflineOfPubSubNode(range, *next);
        if (auto d = self->delegate()) d->nbPubSubModuleDidReceivedMessages(*self, list->itemsOf<NBPubSubMessage>());
    });
}

void NBPubSubModule::startQueryOfflineOfPubSubNodes(const std::shared_ptr<NBList>& ranges) {
    if (!ranges) return;
    for (const auto& range : ranges->itemsOf<NBPubSubRange>()) startQueryOfflineOfPubSubNode(range, NBPage());
}

void NBPubSubModule::receivedRealtimePubSubPackect(const std::shared_ptr<NBPacket>& packet) {
    if (!packet) return;
    auto message = NBResponse::modelObjectWithDict<NBPubSubMessage>(bodyOf(packet));
    if (auto d = delegate()) d->nbPubSubModuleDidReceivedMessages(*this, {message});
}

void NBPubSubModule::receivedPubSubOfflineRangePackect(const std::shared_ptr<NBPacket>& packet) {
    if (!packet) return;
    auto ranges = NBList::modelObjectWithDict<NBPubSubRange>(bodyOf(packet));
    // The listener learns of the ranges before the queries for their messages start.
    if (auto d = delegate()) d->nbPubSubModuleDidReceiveOfflineRanges(*this, ranges);
    startQueryOfflineOfPubSubNodes(ranges);
}

void NBPubSubModule::nbStreamDidReceivePacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBPacket>& packet) {
    // A packet claimed by didReceivePacket goes no further, so it is not also reported as a
    // realtime message. Types other than the two below are ignored.
    if (!packet || didReceivePacket(packet)) return;
    if (packet->messageType() == 5018) receivedPubSubOfflineRangePackect(packet);
    else if (packet->messageType() == 5004) receivedRealtimePubSubPackect(packet);
}
