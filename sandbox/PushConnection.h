#pragma once
// One client of the push server: cuts frames and beats out of the stream
// (a frame may arrive in pieces, several in one read), answers each beat
// with a beat (but not the answer to its own beat), acknowledges frames of
// qos 0x40 and above, and hands every frame to the server. A length below
// 15 (other than a beat), a header length outside 15..messageLength or a
// frame over the size cap drops the connection.

#include "PushFrame.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QVariantMap>

namespace sandbox {

class PushConnection : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 kMaxFrameBytes = 1024 * 1024;

    PushConnection(quint64 id, QTcpSocket* socket, QObject* parent = nullptr);

    quint64 id() const { return m_id; }
    bool isOpen() const;

    void send(const PushFrame& frame);
    // A beat in answer to the client's.
    void sendBeat();
    // The server's own beat; the client's answer to it is not answered again.
    void beat();
    // Bytes exactly as given (split frames, odd lengths ...).
    void sendRaw(const QByteArray& bytes);
    void close();

    // What the protocol's handlers keep about this client (token, account,
    // logged in ...).
    QVariantMap& state() { return m_state; }
    qint64 lastActivityMs() const { return m_lastActivityMs; }
    // Whether the client has ever logged in on this connection.
    bool hasLoggedIn() const { return m_hasLoggedIn; }
    void noteLoggedIn() { m_hasLoggedIn = true; }

signals:
    void frameReceived(sandbox::PushConnection* connection, const sandbox::PushFrame& frame);
    void beatReceived(sandbox::PushConnection* connection);
    void closed(sandbox::PushConnection* connection);

private:
    void onReadyRead();
    bool cutFrames();   // false when the stream broke the protocol

    quint64 m_id;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    QVariantMap m_state;
    qint64 m_lastActivityMs = 0;
    bool m_closed = false;
    bool m_beatOutstanding = false;
    bool m_hasLoggedIn = false;
};

} // namespace sandbox
