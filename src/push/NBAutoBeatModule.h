#pragma once
// Answers every beat of the server with a beat. Its own beat timer runs only
// when a beat interval is set; the application sets none.

#include "NBModule.h"

#include "kit/foundation/Clock.h"

class NBAutoBeatModule : public NBModule {
public:
    NBAutoBeatModule();
    ~NBAutoBeatModule() override;

    bool checkIfModulePacket(const NBHeader& header) const override;
    std::uint32_t getNextMessageId() override { return 0; }

    double beatInterval() const;
    void setBeatInterval(double seconds);

    void receivedBeat(const QByteArray& data);
    void sendBeatResponse();
    void resetBeatTimer();
    void cancelBeatTimer();

    void nbStreamDidConnect(const std::shared_ptr<NBStream>& stream) override;
    void nbStreamDidDisconnect(const std::shared_ptr<NBStream>& stream, const std::optional<NBError>& error) override;
    void nbStreamDidNotParseData(const std::shared_ptr<NBStream>& stream, const QByteArray& data) override;
    void nbStreamDidSendPacket(const std::shared_ptr<NBStream>& stream, const std::shared_ptr<NBHeader>& packet) override;
    void nbStreamDidReceivePacket(const std::shared_ptr<NBStream>& stream,
                                  const std::shared_ptr<NBPacket>& packet) override;

private:
    void beatHit(const kit::Timer& fired);

    mutable std::mutex m_timerMutex;
    double m_beatInterval = 0;
    std::shared_ptr<kit::Timer> m_beatTimer;
};
