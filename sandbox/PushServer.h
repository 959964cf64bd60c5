#pragma once
// The push server's listening socket and frame plumbing: accepts plain TCP
// clients on loopback, reads their frames (PushConnection), answers beats,
// acknowledges frames of qos 0x40 and above, beats every client at its own
// interval, and routes each frame to the handler registered for its type.
// A connection that has not logged in (its handler set "loggedIn" in
// PushConnection::state()) when the login time-out runs out is closed.
//
// Left for the push protocol (handlers registered with setHandler() from a
// file of their own, called from registerPushProtocol() in Routes.cpp):
//   - 1000 login: check the token (Sandbox::sessions()) and that the jid's
//     user id is the token's owner, answer {"f": true|false} on the same id,
//     remember the account in PushConnection::state(); then 9004 when
//     offline messages wait.
//   - 1002 logout: answer {"f": true} on the same id.
//   - 9005 offline page query: answer the whole range in one 9006 page.
//   - 1005 to an older connection when its account logs in again
//     (Sessions::setSupersededHandler).
//   - the /ctl/push/* controls (send any type/body/qos/id, plain or
//     encrypted, refuse the login, stay silent, close, raw bytes).
// Frames of types without a handler are kept in receivedFrames() only.

#include "PushConnection.h"
#include "PushFrame.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <functional>
#include <memory>

namespace kit {
class Timer;
}

namespace sandbox {

class PushServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(PushConnection& connection, const PushFrame& frame)>;

    static constexpr double kDefaultBeatSeconds = 60.0;
    static constexpr int kReceivedCapacity = 1000;
    static constexpr double kDefaultLoginTimeoutSeconds = 60.0;

    explicit PushServer(QObject* parent = nullptr);
    ~PushServer() override;

    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    void close();

    void setHandler(quint16 messageType, Handler handler);
    void setAesKey(const QByteArray& key) { m_aesKey = key; }
    const QByteArray& aesKey() const { return m_aesKey; }
    // Beats every client this often (seconds on the kit clock); 0 stops.
    void setBeatInterval(double seconds);
    double beatInterval() const { return m_beatSeconds; }
    // Seconds on the kit clock a new connection has to log in; 0: no limit.
    // Applies to connections opened afterwards.
    void setLoginTimeout(double seconds) { m_loginTimeoutSeconds = seconds; }
    double loginTimeout() const { return m_loginTimeoutSeconds; }

    QList<PushConnection*> connections() const;
    PushConnection* connection(quint64 id) const;
    // Ids for frames the server starts, outside the clients' id ranges.
    quint32 nextMessageId() { return m_nextMessageId++; }

    struct Received {
        quint64 connectionId;
        PushFrame frame;
    };
    const QList<Received>& receivedFrames() const { return m_received; }
    void clearReceived() { m_received.clear(); }

signals:
    void connectionOpened(sandbox::PushConnection* connection);
    void connectionClosed(sandbox::PushConnection* connection);

private:
    void takePending();
    void onFrame(PushConnection* connection, const PushFrame& frame);
    void beatAll();

    QTcpServer m_server;
    QHash<quint16, Handler> m_handlers;
    QHash<quint64, PushConnection*> m_connections;
    QList<Received> m_received;
    QByteArray m_aesKey;
    double m_beatSeconds = kDefaultBeatSeconds;
    double m_loginTimeoutSeconds = kDefaultLoginTimeoutSeconds;
    std::shared_ptr<kit::Timer> m_beatTimer;
    quint64 m_nextConnectionId = 1;
    quint32 m_nextMessageId = 1000000;
};

} // namespace sandbox
