#pragma once
// Push module (types 6000-6001): every 6001 frame becomes an NBPush for the
// module's one listener, called on the module's queue.

#include "NBModule.h"
#include "NBPushModuleDelegate.h"

class NBPushModule : public NBModule {
public:
    static constexpr std::uint16_t kPushType = 6001;

    NBPushModule();

    void setNbPushModuleDelegate(const std::weak_ptr<NBPushModuleDelegate>& delegate);
    void reveivedPushPacket(const std::shared_ptr<NBPacket>& packet);

    void nbStreamDidReceivePacket(const std::shared_ptr<NBStream>& stream,
                                  const std::shared_ptr<NBPacket>& packet) override;

private:
    std::mutex m_delegateMutex;
    std::weak_ptr<NBPushModuleDelegate> m_delegate;
};
