#include "HttpConnection.h"

#include <QThreadPool>
#include <utility>

namespace sandbox {

namespace {

// What Qt may read ahead from the kernel for one connection; the rest waits
// there (and the peer's sends block) until the request in hand wants it.
constexpr qint64 kSocketReadAhead = 64 * 1024;

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, const Handler& handler, const HttpLimits& limits,
                               std::shared_ptr<HttpByteBudget> budget, QObject* parent,
                               std::function<bool()> closeAfterAnswer, QThreadPool* workers, QObject* home)
    : QObject(parent),
      m_socket(socket),
      m_handler(handler),
      m_limits(limits),
      m_budget(std::move(budget)),
      m_parser(limits.request),
      m_peer(socket->peerAddress()),
      m_workers(workers),
      m_home(home),
      m_closeAfterAnswer(std::move(closeAfterAnswer)) {
    socket->setParent(this);
    if (m_limits.firstRequestTimeoutSeconds > 0) {
        QPointer<HttpConnection> self(this);
        m_firstRequestTimer = kit::after(m_limits.firstRequestTimeoutSeconds, [self] {
            if (self) self->onFirstRequestTimer();
        });
    }
    socket->setReadBufferSize(kSocketReadAhead);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::pump);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_closing = true;
        finish();
    });
    // A peer that closes is heard through disconnected(); any other error
    // (TLS records that do not decrypt, a reset) ends the connection here,
    // as the socket may stay open after it.
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) return;
        close();
    });
    // Bytes may have arrived during the TLS handshake; this also starts the
    // idle time-out.
    pump();
}

HttpConnection::~HttpConnection() {
    cancelTimer();
    if (m_firstRequestTimer) kit::Scheduler::instance().cancel(m_firstRequestTimer);
    holdBody(0);
}

void HttpConnection::close() {
    m_closing = true;
    cancelTimer();
    if (m_socket) m_socket->abort();
    finish();
}

void HttpConnection::finish() {
    cancelTimer();
    if (m_firstRequestTimer) kit::Scheduler::instance().cancel(m_firstRequestTimer);
    m_firstRequestTimer = 0;
    holdBody(0);
    if (m_finished) return;
    m_finished = true;
    emit closed();
}

qsizetype HttpConnection::bufferedBytes() const {
    return m_parser.bufferedBytes() + (m_socket ? m_socket->bytesAvailable() : 0);
}

void HttpConnection::pump() {
    for (;;) {
        if (!m_socket || m_closing) return;
        const qint64 want = qMin<qint64>(m_parser.wantedBytes(), m_socket->bytesAvailable());
        qsizetype fed = 0;
        if (want > 0) {
            const QByteArray bytes = m_socket->read(want);
            fed = bytes.size();
            m_parser.feed(bytes);
        }
        const bool took = process();
        if (fed == 0 && !took) break;
    }
    rearmTimer();
}

bool HttpConnection::process() {
    bool took = false;
    while (!m_busy && !m_closing && m_socket) {
        HttpRequest request;
        switch (m_parser.next(request)) {
        case HttpParser::State::NeedMore:
            if (!holdBody(m_parser.announcedBodyBytes()))
                answerError(503, QStringLiteral("the server holds too many request bodies; try again later"));
            return took;
        case HttpParser::State::Failed:
            answerError(m_parser.errorStatus(), m_parser.errorText());
            return took;
        case HttpParser::State::Ready:
            break;
        }
        took = true;
        cancelTimer();   // the next request gets a read time-out of its own
        if (m_firstRequestTimer) kit::Scheduler::instance().cancel(m_firstRequestTimer);
        m_firstRequestTimer = 0;
        request.peer = m_socket->peerAddress();
        const bool keepAlive = request.keepAlive;
        if (!respond(m_handler(request), keepAlive)) return took;
    }
    return took;
}

bool HttpConnection::respond(HttpResponse response, bool keepAlive) {
    if (response.offThread && m_workers && m_home) {
        // The work keeps the request body's room in the budget until it is
        // done, whatever becomes of the connection: work under way stays
        // within what the server holds.
        m_busy = true;
        QPointer<HttpConnection> self(this);
        QObject* home = m_home;
        m_workers->start([self, home, budget = m_budget, held = std::exchange(m_bodyHeld, 0),
                          work = std::move(response.offThread), keepAlive] {
            HttpResponse::Finish finish = work();
            QMetaObject::invokeMethod(home, [self, budget, held, finish = std::move(finish), keepAlive] {
                if (budget) budget->used -= held;
                // The answer's own part runs even when its peer has gone.
                HttpResponse done = finish();
                if (!self) return;
                self->m_busy = false;
                if (self->m_closing || !self->m_socket) return;
                if (self->respond(std::move(done), keepAlive)) self->pump();
            }, Qt::QueuedConnection);
        });
        return false;
    }
    if (response.offThread) response = std::move(response).settled();
    holdBody(0);
    if (response.delayMs > 0) {
        m_busy = true;
        QPointer<HttpConnection> self(this);
        kit::after(response.delayMs / 1000.0, [self, response, keepAlive] {
            if (!self || self->m_closing) return;
            self->m_busy = false;
            self->answer(response, keepAlive);
            self->pump();
        });
        return false;
    }
    answer(response, keepAlive);
    return true;
}

bool HttpConnection::holdBody(qsizetype bytes) {
    if (!m_budget || bytes == m_bodyHeld) return true;
    if (bytes > m_bodyHeld && m_budget->used + (bytes - m_bodyHeld) > m_budget->limit) return false;
    m_budget->used += bytes - m_bodyHeld;
    m_bodyHeld = bytes;
    return true;
}

void HttpConnection::answer(const HttpResponse& response, bool keepAlive) {
    if (!m_socket) return;
    if (response.drop) {
        close();
        return;
    }
    const bool keep = keepAlive && !response.closeAfter && !(m_closeAfterAnswer && m_closeAfterAnswer());
    m_socket->write(response.serialize(keep));
    if (!keep) {
        m_closing = true;
        cancelTimer();
        m_socket->disconnectFromHost();
    }
}

void HttpConnection::answerError(int status, const QString& text) {
    HttpResponse r = HttpResponse::error(status, text);
    r.closeAfter = true;
    answer(r, false);
}

void HttpConnection::rearmTimer() {
    if (m_closing || !m_socket || m_busy) {
        cancelTimer();
        return;
    }
    // A request under way keeps the deadline set at its first byte.
    if (bufferedBytes() > 0) {
        if (m_wait != Wait::Read) arm(Wait::Read, m_limits.readTimeoutSeconds);
    } else if (m_wait != Wait::Idle) {
        arm(Wait::Idle, m_limits.idleTimeoutSeconds);
    }
}

void HttpConnection::arm(Wait wait, double seconds) {
    cancelTimer();
    m_wait = wait;
    if (seconds <= 0) return;
    QPointer<HttpConnection> self(this);
    m_timer = kit::after(seconds, [self, wait] {
        if (self) self->onTimer(wait);
    });
}

void HttpConnection::cancelTimer() {
    if (m_timer) kit::Scheduler::instance().cancel(m_timer);
    m_timer = 0;
    m_wait = Wait::None;
}

// No whole request since the connection started: a request begun hears 408,
// a connection that sent nothing is closed.
void HttpConnection::onFirstRequestTimer() {
    m_firstRequestTimer = 0;
    if (m_closing || !m_socket) return;
    if (bufferedBytes() > 0) {
        answerError(408, QStringLiteral("the request did not arrive in time"));
        return;
    }
    m_closing = true;
    cancelTimer();
    m_socket->disconnectFromHost();
}

void HttpConnection::onTimer(Wait wait) {
    m_timer = 0;
    m_wait = Wait::None;
    if (m_closing || !m_socket) return;
    if (wait == Wait::Read) {
        answerError(408, QStringLiteral("the request did not arrive in time"));
    } else {
        m_closing = true;
        m_socket->disconnectFromHost();
    }
}

} // namespace sandbox
