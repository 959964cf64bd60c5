#pragma once
// The push client's connection: one TCP socket, the read buffer that frames
// are cut from, acknowledgements, writes, and the fan-out of every event to
// the listeners (modules and the adapter), each on its own queue.
//
// Socket events, parsing and acknowledgements run on the stream's serial
// queue; what one read completes reaches each listener in order, in hops of
// a few dozen frames. The reader delivers every complete frame once and in order whatever
// the segmentation, separates beats from frames, keeps incomplete data for
// the next read, and closes the connection with an error on a frame whose
// lengths cannot be right rather than lose its place in the byte stream.

#include "NBMultipleDelegate.h"
#include "NBPacket.h"
#include "NBStreamDelegate.h"
#include "NBTransport.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace kit { class DispatchQueue; }

enum NBStreamState : int {
    NBStreamStateDisconnected = 0,
    NBStreamStateConnecting = 1,
    NBStreamStateConnected = 2,
};

class NBStream : public std::enable_shared_from_this<NBStream> {
public:
    // Frames longer than this are refused; the peer sends small JSON messages.
    static constexpr std::uint32_t kMaxMessageLength = 1024 * 1024;
    // Most frames one hop hands each listener; a long read goes over in
    // several hops so listeners work while the rest is being read.
    static constexpr std::size_t kHandOverFrames = 32;

    // A stream over a TCP socket (or what setTransportFactory makes).
    static std::shared_ptr<NBStream> create();
    // A stream over the given transport.
    static std::shared_ptr<NBStream> createWithTransport(std::unique_ptr<NBTransport> transport);
    // Replaces the socket maker used by create() (null: TCP again).
    using TransportFactory = std::function<std::unique_ptr<NBTransport>()>;
    static void setTransportFactory(TransportFactory factory);

    ~NBStream();

    bool connectHost(const QString& host, int port);
    // Connects to the stored host and port.
    bool connect();
    void disconnect();

    int state() const { return m_state.load(); }
    bool isConnected() const { return state() == NBStreamStateConnected; }
    bool isConnecting() const { return state() == NBStreamStateConnecting; }
    QString host() const;
    int port() const;

    // Writes the frame when connected; otherwise drops it.
    void writePacket(const std::shared_ptr<NBHeader>& packet);
    void sendAckForPacket(const NBPacket& packet);
    // Offered to every listener that sends packets (the modules).
    void sendPacket(const std::shared_ptr<NBHeader>& packet);
    void sendPacket(const std::shared_ptr<NBHeader>& packet, const NBResponseBlock& response);

    void addDelegate(std::shared_ptr<NBStreamDelegate> delegate, kit::DispatchQueue* queue);
    void removeDelegate(const NBStreamDelegate* delegate, kit::DispatchQueue* queue = nullptr);
    qsizetype delegateCount() const { return m_multipleDelegate.count(); }

    // Appends received bytes and delivers what they complete.
    void receiveData(const QByteArray& data);

    kit::DispatchQueue& nubixQueue() const;
    // Where the modules keep their response time-outs.
    kit::DispatchQueue& timerThread() const;

    // Read buffer, each run on the stream's queue.
    void appendStreamData(const QByteArray& data);
    std::optional<QByteArray> topStreamDataLength(qsizetype n);
    std::optional<QByteArray> outStreamDataLength(qsizetype n);
    QByteArray outAllStreamData();
    bool isReadStreamDataEmpty();

private:
    explicit NBStream(std::unique_ptr<NBTransport> transport);
    void wireTransport();
    void didConnect();
    void didDisconnect(const std::optional<NBError>& error);
    void parseNextPacketAndInformDelegate();
    void closeWithBadFrame(const QString& reason);
    void onQueue(const std::function<void()>& fn);
    void inform(const std::function<void(NBStreamDelegate&, const std::shared_ptr<NBStream>&)>& fn);

    std::unique_ptr<NBTransport> m_transport;
    NBMultipleDelegate<NBStreamDelegate> m_multipleDelegate;
    std::atomic<int> m_state{NBStreamStateDisconnected};
    mutable std::mutex m_addressMutex;
    QString m_host;
    int m_port = 0;

    // Touched on the stream's queue only.
    QByteArray m_readBuffer;
    NBPacket::Arena m_packetArena;          // what the frames cut from it are made in
    bool m_discarding = false;              // a bad frame came: ignore the rest
    std::optional<NBError> m_closeError;    // reported with the coming disconnect
};
