/*
 * Callers pass a response block for single queries, while offline and realtime messages go to the
 * delegate. The startQuery methods build on queryOfflineList and follow the pages themselves. Set
 * the delegate before packets arrive, since what comes without one is not kept for it.
 */
#pragma once
// Publish-subscribe module (types 5000-5999): publishes messages on a node
// and fetches a node's offline messages page by page.

#include "NBModule.h"
#include "NBPage.h"
#include "NBPubSubModuleDelegate.h"

#include <optional>

class NBPubSubMessage;
class NBPubSubRange;
class NBResponse;

class NBPubSubModule : public NBModule {
public:
    NBPubSubModule();

    // Held weakly: the caller must keep the listener alive. A new one replaces the old.
    void setNbPubSubDelegate(const std::weak_ptr<NBPubSubModuleDelegate>& delegate);

    void sendPubMessage(const std::shared_ptr<NBPubSubMessage>& message, quint64 pid,
                        const std::function<void(const std::shared_ptr<NBResponse>&)>& response);
    // Without a page or range its keys are omitted; timestamp 0 omits "now".
    void queryOfflineList(const std::shared_ptr<NBPubSubRange>& range, const std::optional<NBPage>& page,
                          quint64 timestamp, const NBResponseBlock& response);
    void queryAllSubscribed(const NBPage& page, const NBResponseBlock& response);
    void startQueryOfflineOfPubSubNode(const std::shared_ptr<NBPubSubRange>& range, const NBPage& page);
    void startQueryOfflineOfPubSubNodes(const std::shared_ptr<NBList>& ranges);
    void receivedRealtimePubSubPackect(const std::shared_ptr<NBPacket>& packet);
    void receivedPubSubOfflineRangePackect(const std::shared_ptr<NBPacket>& packet);

    void nbStreamDidReceivePacket(const std::shared_ptr<NBStream>& stream,
                                  const std::shared_ptr<NBPacket>& packet) override;

private:
    std::shared_ptr<NBPubSubModuleDelegate> delegate();

    // Guards m_delegate only.
    std::mutex m_delegateMutex;
    std::weak_ptr<NBPubSubModuleDelegate> m_delegate;
};
