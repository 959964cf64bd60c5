/*
 * Runs a TCP connection on the network thread and reports its events to a delegate on a dispatch
 * queue. Public calls check and change the state in Shared under its mutex, then post the socket
 * work to the network thread; Qt's signals there come back through deliver(). Each connect,
 * disconnect and failure raises the generation, and socket work carrying an older number is
 * dropped, so one object can connect again after it closes. Posted closures hold Shared, which can
 * therefore outlive its TcpSocket.
 */
#include "TcpSocket.h"

#include "NetworkThread.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"

#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <deque>
#include <mutex>

namespace kit {

namespace {
enum class Status { Disconnected, Connecting, Connected };

// Accepts an IP address literal, or dot-separated labels of ASCII letters, digits and inner
// hyphens, with one optional trailing dot. So "db-1.local." passes, while "-db" and "my_host" fail
// before any lookup is tried.
bool usableHost(const QString& host) {
    if (host.isEmpty() || host.size() > 253) return false;
    QHostAddress address;
    if (address.setAddress(host)) return true;
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?"
                                                        "(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*\\.?$"));
    return name.match(host).hasMatch();
}

// Errors without a case of their own become Other; Qt's text is kept in each case, so the detail
// still reaches the delegate.
TcpSocketError errorFor(QAbstractSocket::SocketError e, const QString& text) {
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return {TcpSocketError::Refused, text};
    case QAbstractSocket::RemoteHostClosedError: return {TcpSocketError::Closed, text};
    case QAbstractSocket::HostNotFoundError: return {TcpSocketError::HostNotFound, text};
    default: return {TcpSocketError::Other, text};
    }
}
} // namespace

struct TcpSocket::Shared : std::enable_shared_from_this<Shared> {
    mutable std::mutex mutex;
    // Held while the delegate is being called, so that clearing the delegate
    // or destroying the socket waits for a call in progress on another thread.
    std::recursive_mutex deliveryMutex;
    TcpSocket* owner = nullptr;
    TcpSocketDelegate* delegate = nullptr;
    // Not owned. A posted disconnect() can still deliver through it after the TcpSocket is gone,
    // so the queue has to outlive that work too.
    DispatchQueue* queue = nullptr;
    Status status = Status::Disconnected;
    quint64 generation = 0;        // one per connection; stale events are dropped
    QString host;
    quint16 port = 0;
    // Zero while no connect timeout is pending.
    WorkId timeoutWork = 0;

    // Network thread only.
    QPointer<QTcpSocket> socket;
    std::deque<std::pair<qint64, long>> pendingWrites;   // bytes left, tag

    // Hands one event to the delegate queue; it is dropped there when the
    // socket or its delegate has gone meanwhile.
    void deliver(std::function<void(TcpSocketDelegate&, TcpSocket&)> fn) {
        DispatchQueue* q;
        {
            std::lock_guard lock(mutex);
            q = queue;
        }
        auto self = shared_from_this();
        q->async([self, fn = std::move(fn)] {
            // Taken before `mutex`, which is released again before the delegate runs, so the
            // delegate may call back into the socket. Code holding `mutex` must not wait for this
            // lock, or the two could deadlock. It is recursive so that a delegate can clear itself
            // or destroy the socket from inside its own call.
            std::lock_guard delivering(self->deliveryMutex);
            TcpSocketDelegate* dg;
            TcpSocket* sock;
            {
                std::lock_guard lock(self->mutex);
                dg = self->delegate;
                sock = self->owner;
            }
            if (dg && sock) fn(*dg, *sock);
        });
    }

    bool current(quint64 gen) {
        std::lock_guard lock(mutex);
        return gen == generation && status != Status::Disconnected;
    }

    // Network thread: drops the Qt socket of the connection.
    void dropSocket() {
        pendingWrites.clear();
        if (QTcpSocket* s = socket) {
            // Forgotten and disconnected before abort(), whose own signals would otherwise
            // re-enter the handlers. Deletion is deferred because this can run inside a signal of
            // the same socket.
            socket = nullptr;
            QObject::disconnect(s, nullptr, nullptr, nullptr);
            s->abort();
            s->deleteLater();
        }
    }

    // Network thread: the connection `gen` ended with `error`.
    void closeWithError(quint64 gen, const TcpSocketError& error) {
        {
            std::lock_guard lock(mutex);
            // The first report wins: when the peer closes, Qt emits errorOccurred and then
            // disconnected, and the second finds the generation already moved on. The delegate
            // thus hears of one end per connection.
            if (gen != generation || status == Status::Disconnected) return;
            status = Status::Disconnected;
            ++generation;
            if (timeoutWork) Scheduler::instance().cancel(timeoutWork);
            timeoutWork = 0;
        }
        // Bytes that arrived before the end are handed over first, since dropSocket() would
        // discard them.
        if (QTcpSocket* s = socket; s && s->bytesAvailable() > 0) {
            QByteArray rest = s->readAll();
            deliver([rest](TcpSocketDelegate& d, TcpSocket& t) { d.socketDidRead(t, rest); });
        }
        dropSocket();
        deliver([error](TcpSocketDelegate& d, TcpSocket& t) { d.socketDidDisconnect(t, error); });
    }

    // Network thread.
    void open(quint64 gen, const QString& h, quint16 p) {
        // disconnect() or the destructor may have run between the post and now; then no socket is
        // made.
        if (!current(gen)) return;
        dropSocket();
        auto* s = new QTcpSocket(NetworkThread::context());
        socket = s;
        // The handlers hold Shared weakly, so an open socket does not keep it alive.
        std::weak_ptr<Shared> weak = weak_from_this();
        QObject::connect(s, &QTcpSocket::connected, s, [weak, gen] {
            auto self = weak.lock();
            if (!self) return;
            QString host;
            quint16 port;
            {
                std::lock_guard lock(self->mutex);
                if (gen != self->generation || self->status != Status::Connecting) return;
                self->status = Status::Connected;
                if (self->timeoutWork) Scheduler::instance().cancel(self->timeoutWork);
                self->timeoutWork = 0;
                host = self->host;
                port = self->port;
            }
            self->deliver([host, port](TcpSocketDelegate& d, TcpSocket& t) { d.socketDidConnect(t, host, port); });
        });
        QObject::connect(s, &QTcpSocket::readyRead, s, [weak, gen, s] {
            auto self = weak.lock();
            if (!self || !self->current(gen)) return;
            QByteArray data = s->readAll();
            if (!data.isEmpty())
                self->deliver([data](TcpSocketDelegate& d, TcpSocket& t) { d.socketDidRead(t, data); });
        });
        QObject::connect(s, &QTcpSocket::bytesWritten, s, [weak, gen](qint64 n) {
            auto self = weak.lock();
            if (!self || !self->current(gen)) return;
            // Qt reports byte counts, not writes, so they are matched to the queue in order. With
            // writes of 10 and 5 bytes pending, a report of 12 completes the first tag and leaves
            // 3 bytes of the second; a later report of 3 completes that one. Completion means the
            // bytes left Qt's buffer, not that the peer received them.
            while (n > 0 && !self->pendingWrites.empty()) {
                auto& front = self->pendingWrites.front();
                qint64 take = std::min(n, front.first);
                front.first -= take;
                n -= take;
                if (front.first == 0) {
                    long tag = front.second;
                    self->pendingWrites.pop_front();
                    self->deliver([tag](TcpSocketDelegate& d, TcpSocket& t) { d.socketDidWrite(t, tag); });
                }
            }
        });
        QObject::connect(s, &QTcpSocket::errorOccurred, s, [weak, gen, s](QAbstractSocket::SocketError e) {
            if (auto self = weak.lock()) self->closeWithError(gen, errorFor(e, s->errorString()));
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, [weak, gen] {
            if (auto self = weak.lock())
                self->closeWithError(gen, {TcpSocketError::Closed, QStringLiteral("the peer closed the connection")});
        });
        s->connectToHost(h, p);
    }
};

TcpSocket::TcpSocket(TcpSocketDelegate* delegate, DispatchQueue& delegateQueue)
    : d(std::make_shared<Shared>()) {
    d->owner = this;
    d->delegate = delegate;
    d->queue = &delegateQueue;
    NetworkThread::context();   // start the thread now rather than on first use
}

TcpSocket::~TcpSocket() {
    {
        std::lock_guard lock(d->mutex);
        d->owner = nullptr;
        d->delegate = nullptr;
        d->status = Status::Disconnected;
        ++d->generation;
        if (d->timeoutWork) Scheduler::instance().cancel(d->timeoutWork);
        d->timeoutWork = 0;
    }
    // Wait out a delegate call running on another thread.
    { std::lock_guard delivering(d->deliveryMutex); }
    // The closure's own reference keeps Shared alive until the Qt socket is dropped on the thread
    // it belongs to.
    auto shared = d;
    NetworkThread::post([shared] { shared->dropSocket(); });
}

// On return no other thread is still calling the previous delegate, so the caller may delete it.
// Events already queued go to whichever delegate is set when they run.
void TcpSocket::setDelegate(TcpSocketDelegate* delegate) {
    {
        std::lock_guard lock(d->mutex);
        d->delegate = delegate;
    }
    std::lock_guard delivering(d->deliveryMutex);
}

TcpSocketDelegate* TcpSocket::delegate() const {
    std::lock_guard lock(d->mutex);
    return d->delegate;
}

// A true result only means that the attempt has begun; its outcome comes through the delegate.
// False means nothing was started and the delegate hears nothing. A timeout of zero or less sets
// no limit of its own.
bool TcpSocket::connectToHost(const QString& host, quint16 port, QString* error, double timeout) {
    quint64 gen;
    {
        std::lock_guard lock(d->mutex);
        if (d->status != Status::Disconnected) {
            if (error) *error = QStringLiteral("Attempting to connect while connected or connecting.");
            return false;
        }
        if (!usableHost(host) || port == 0) {
            if (error) *error = QStringLiteral("Invalid host or port: \"%1\":%2").arg(host).arg(port);
            return false;
        }
        d->status = Status::Connecting;
        gen = ++d->generation;
        d->host = host;
        d->port = port;
        if (timeout > 0) {
            std::weak_ptr<Shared> weak = d;
            d->timeoutWork = Scheduler::instance().schedule(timeout, [weak, gen] {
                NetworkThread::post([weak, gen] {
                    auto self = weak.lock();
                    if (!self) return;
                    {
                        std::lock_guard lock(self->mutex);
                        // The connection may have succeeded or been given up while this was on its
                        // way to the network thread; only an attempt still connecting is timed
                        // out.
                        if (gen != self->generation || self->status != Status::Connecting) return;
                        self->timeoutWork = 0;
                    }
                    self->closeWithError(gen, {TcpSocketError::ConnectTimeout,
                                               QStringLiteral("Attempt to connect to host timed out")});
                });
            });
        }
    }
    auto shared = d;
    NetworkThread::post([shared, gen, host, port] { shared->open(gen, host, port); });
    return true;
}

// The state changes at once, so connectToHost() may follow directly: its open is posted after this
// drop and cannot be undone by it. Data not yet written is discarded. The delegate gets no error,
// which tells a requested close from a failure, and nothing at all if already disconnected.
void TcpSocket::disconnect() {
    {
        std::lock_guard lock(d->mutex);
        if (d->status == Status::Disconnected) return;
        d->status = Status::Disconnected;
        ++d->generation;
        if (d->timeoutWork) Scheduler::instance().cancel(d->timeoutWork);
        d->timeoutWork = 0;
    }
    auto shared = d;
    NetworkThread::post([shared] {
        shared->dropSocket();
        shared->deliver([](TcpSocketDelegate& dg, TcpSocket& t) { dg.socketDidDisconnect(t, std::nullopt); });
    });
}

// May be called while still connecting: the open was posted earlier, so the socket exists by then
// and Qt buffers the data. Empty data is ignored, and its tag is never reported, because no
// written bytes could complete it.
void TcpSocket::write(const QByteArray& data, long tag) {
    quint64 gen;
    {
        std::lock_guard lock(d->mutex);
        if (d->status == Status::Disconnected || data.isEmpty()) return;
        gen = d->generation;
    }
    auto shared = d;
    NetworkThread::post([shared, gen, data, tag] {
        if (!shared->current(gen) || !shared->socket) return;
        // Recorded before the write, so that the tag is in place for any bytesWritten that
        // follows.
        shared->pendingWrites.emplace_back(data.size(), tag);
        shared->socket->write(data);
    });
}

bool TcpSocket::isConnected() const {
    std::lock_guard lock(d->mutex);
    return d->status == Status::Connected;
}

bool TcpSocket::isConnecting() const {
    std::lock_guard lock(d->mutex);
    return d->status == Status::Connecting;
}

bool TcpSocket::isDisconnected() const {
    std::lock_guard lock(d->mutex);
    return d->status == Status::Disconnected;
}

// Keeps the last host accepted by connectToHost(), even after the connection ends; empty before
// the first.
QString TcpSocket::host() const {
    std::lock_guard lock(d->mutex);
    return d->host;
}

quint16 TcpSocket::port() const {
    std::lock_guard lock(d->mutex);
    return d->port;
}

} // namespace kit
