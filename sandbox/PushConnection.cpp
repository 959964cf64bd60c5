/*
 * Turns the bytes of one client's socket into beats and frames, and writes the replies back.
 * onReadyRead appends what arrived to m_buffer; cutFrames takes whole units from its front and
 * leaves a partial one for the next read. m_closed is set before closed() is emitted, whichever
 * side ends the connection, so that signal goes out at most once.
 */
#include "PushConnection.h"

#include <QDateTime>
#include <QtEndian>

namespace sandbox {

PushConnection::PushConnection(quint64 id, QTcpSocket* socket, QObject* parent)
    : QObject(parent), m_id(id), m_socket(socket) {
    socket->setParent(this);
    m_lastActivityMs = QDateTime::currentMSecsSinceEpoch();
    connect(socket, &QTcpSocket::readyRead, this, &PushConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        if (m_closed) return;
        m_closed = true;
        emit closed(this);
    });
}

bool PushConnection::isOpen() const {
    return !m_closed && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void PushConnection::send(const PushFrame& frame) { sendRaw(frame.encode()); }

void PushConnection::sendBeat() { sendRaw(PushFrame::beat()); }

void PushConnection::beat() {
    m_beatOutstanding = true;
    sendBeat();
}

void PushConnection::sendRaw(const QByteArray& bytes) {
    if (!isOpen()) return;
    m_socket->write(bytes);
    m_lastActivityMs = QDateTime::currentMSecsSinceEpoch();
}

void PushConnection::close() {
    if (m_closed) return;
    m_closed = true;
    // abort() can emit disconnected() at once; m_closed is already set, so the constructor's
    // lambda returns without a second closed().
    if (m_socket) m_socket->abort();
    emit closed(this);
}

void PushConnection::onReadyRead() {
    if (!m_socket || m_closed) return;
    m_buffer.append(m_socket->readAll());
    m_lastActivityMs = QDateTime::currentMSecsSinceEpoch();
    if (!cutFrames()) close();
}

bool PushConnection::cutFrames() {
    // A slot on the signals below may delete this connection. The loop tests the guard before any
    // member, and nothing after the loop touches one.
    QPointer<PushConnection> self(this);
    while (self && !m_closed && m_buffer.size() >= 4) {
        const auto* p = reinterpret_cast<const uchar*>(m_buffer.constData());
        const quint32 length = qFromBigEndian<quint32>(p);
        if (length == PushFrame::kBeatLength) {
            m_buffer.remove(0, 4);
            // Both sides answer beats: answering the answer to our own beat
            // would bounce beats back and forth without end.
            if (m_beatOutstanding) {
                m_beatOutstanding = false;
            } else {
                sendBeat();
            }
            emit beatReceived(this);
            continue;
        }
        if (length < PushFrame::kHeaderLength || length > kMaxFrameBytes) return false;
        // The length field stays in the buffer: with 10 bytes of a 40-byte frame, the next read
        // starts again from the same header.
        if (quint32(m_buffer.size()) < length) return true;
        PushFrame frame;
        frame.headerLength = qFromBigEndian<quint16>(p + 4);
        frame.protocolVersion = qFromBigEndian<quint16>(p + 6);
        frame.messageType = qFromBigEndian<quint16>(p + 8);
        frame.messageId = qFromBigEndian<quint32>(p + 10);
        frame.flags = p[14];
        if (frame.headerLength < PushFrame::kHeaderLength || frame.headerLength > length) return false;
        // A longer header is skipped: headerLength 20 and length 50 give a 30-byte body from
        // offset 20.
        frame.body = m_buffer.mid(frame.headerLength, length - frame.headerLength);
        m_buffer.remove(0, length);
        if (frame.qos() >= 0x40) send(PushFrame::ack(frame.messageId));
        emit frameReceived(this, frame);
    }
    return true;
}

} // namespace sandbox
