#include "HttpConnection.h"

#include "kit/foundation/Clock.h"

namespace sandbox {

HttpConnection::HttpConnection(QTcpSocket* socket, const Handler& handler, QObject* parent)
    : QObject(parent), m_socket(socket), m_handler(handler) {
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_closing = true;
        emit closed();
    });
    // Bytes may have arrived during the TLS handshake.
    if (socket->bytesAvailable() > 0) onReadyRead();
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::close() {
    m_closing = true;
    if (m_socket) m_socket->abort();
}

void HttpConnection::onReadyRead() {
    if (!m_socket || m_closing) return;
    m_parser.feed(m_socket->readAll());
    process();
}

void HttpConnection::process() {
    while (!m_busy && !m_closing && m_socket) {
        HttpRequest request;
        switch (m_parser.next(request)) {
        case HttpParser::State::NeedMore:
            return;
        case HttpParser::State::Failed:
            answerError(m_parser.errorStatus(), m_parser.errorText());
            return;
        case HttpParser::State::Ready:
            break;
        }
        request.peer = m_socket->peerAddress();
        const bool keepAlive = request.keepAlive;
        HttpResponse response = m_handler(request);
        if (response.delayMs > 0) {
            m_busy = true;
            QPointer<HttpConnection> self(this);
            kit::after(response.delayMs / 1000.0, [self, response, keepAlive] {
                if (!self || self->m_closing) return;
                self->m_busy = false;
                self->answer(response, keepAlive);
                self->process();
            });
            return;
        }
        answer(response, keepAlive);
    }
}

void HttpConnection::answer(const HttpResponse& response, bool keepAlive) {
    if (!m_socket) return;
    if (response.drop) {
        close();
        emit closed();
        return;
    }
    const bool keep = keepAlive && !response.closeAfter;
    m_socket->write(response.serialize(keep));
    if (!keep) {
        m_closing = true;
        m_socket->disconnectFromHost();
    }
}

void HttpConnection::answerError(int status, const QString& text) {
    HttpResponse r = HttpResponse::error(status, text);
    r.closeAfter = true;
    answer(r, false);
}

} // namespace sandbox
