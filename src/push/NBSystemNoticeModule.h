#pragma once
// System-notice module (types 9000-9999): force close, unauthorized, notices,
// and the offline system messages (a range, then pages), reported to any
// number of listeners, each on its own queue.

#include "NBModule.h"
#include "NBMultipleDelegate.h"
#include "NBSystemNoticeDelegate.h"

class NBSystemNoticeModule : public NBModule {
public:
    NBSystemNoticeModule();

    void addDelegate(std::shared_ptr<NBSystemNoticeDelegate> delegate, kit::DispatchQueue* queue);
    void removeDelegate(const NBSystemNoticeDelegate* delegate, kit::DispatchQueue* queue = nullptr);

    // Asks for the page of offline messages between the two ids (9005).
    void querySystemOfflineMessageWithStartId(const QVariant& startId, const QVariant& endId);

    void receivedForceClosePacket(const std::shared_ptr<NBPacket>& packet);
    void receivedUnauthorizedPacket(const std::shared_ptr<NBPacket>& packet);
    void receivedNoticePacket(const std::shared_ptr<NBPacket>& packet);
    void receivedOfflineMessagePacket(const std::shared_ptr<NBPacket>& packet);
    void receivedOfflineMessagePagePacket(const std::shared_ptr<NBPacket>& packet);

    void nbStreamDidReceivePacket(const std::shared_ptr<NBStream>& stream,
                                  const std::shared_ptr<NBPacket>& packet) override;

private:
    void informOfflineList(const std::shared_ptr<NBPacket>& packet);

    NBMultipleDelegate<NBSystemNoticeDelegate> m_delegates;
};
