#include "IncomingURLChannel.h"

#include "kit/foundation/Bundle.h"

#include "kit/foundation/Clock.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QPointer>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kit {

namespace {
constexpr qint64 kMaxURLLength = 64 * 1024;
QPointer<IncomingURLChannel> g_listening;

// A listening socket at `path` only its owner can reach. Its mode is set
// between bind and listen, before anyone can connect (a socket that does
// not listen yet refuses connections), so no private folder has to be made,
// renamed from and removed on the launch's thread. A file left over from a
// crashed run is replaced. -1 when it cannot be made.
int listenOwnerOnly(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof(address.sun_path)) return -1;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    auto bindTo = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0; };
    bool bound = bindTo();
    if (!bound && errno == EADDRINUSE && ::unlink(bytes.constData()) == 0) bound = bindTo();
    if (!bound || ::chmod(bytes.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 50) != 0) {
        if (bound) ::unlink(bytes.constData());
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

IncomingURLChannel::IncomingURLChannel(QString serverName, QObject* parent)
    : QObject(parent), m_name(std::move(serverName)) {}

IncomingURLChannel::~IncomingURLChannel() = default;

IncomingURLChannel* IncomingURLChannel::listeningInThisProcess() {
    return g_listening && g_listening->isListening() ? g_listening.data() : nullptr;
}

QString IncomingURLChannel::defaultServerName() {
    // In the user's own data directory, where no other user can put a
    // socket of theirs under this name.
    return kit::Bundle::dataDirectory() + QStringLiteral("/incoming-urls.sock");
}

bool IncomingURLChannel::isListening() const { return m_server && m_server->isListening(); }

bool IncomingURLChannel::listen(std::function<void(const QString&)> onURL) {
    m_onURL = std::move(onURL);
    if (!m_server) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    while (socket->canReadLine()) {
                        const QString url = QString::fromUtf8(socket->readLine()).trimmed();
                        if (!url.isEmpty() && m_onURL) m_onURL(url);
                    }
                    // A sender that never ends its line is not kept.
                    if (socket->bytesAvailable() > kMaxURLLength) socket->abort();
                });
            }
        });
    }
    if (m_server->isListening()) return true;
    // Another instance answers on the name: it keeps it. (Listening would
    // replace its socket rather than fail.)
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(500)) {
        probe.disconnectFromServer();
        return false;
    }
    const int fd = listenOwnerOnly(m_name);
    if (fd < 0) return false;
    if (!m_server->listen(qintptr(fd))) {
        ::unlink(QFile::encodeName(m_name).constData());
        ::close(fd);
        return false;
    }
    g_listening = this;
    return true;
}

void IncomingURLChannel::send(const QString& url, std::function<void(bool)> done, int timeoutMs) const {
    QString line = url;
    line.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QByteArray bytes = line.toUtf8() + '\n';
    // One attempt: the socket lives until the line is out or the attempt
    // failed; the answer comes once, on a later turn.
    struct Attempt {
        QPointer<QLocalSocket> socket;
        WorkId timeout = 0;
        bool finished = false;
        std::function<void(bool)> done;
    };
    auto attempt = std::make_shared<Attempt>();
    attempt->done = std::move(done);
    auto* socket = new QLocalSocket;
    attempt->socket = socket;
    auto finish = [attempt](bool delivered) {
        if (attempt->finished) return;
        attempt->finished = true;
        if (attempt->timeout) Scheduler::instance().cancel(attempt->timeout);
        if (QLocalSocket* s = attempt->socket) {
            s->disconnect();
            if (s->state() != QLocalSocket::UnconnectedState) {
                if (delivered) s->disconnectFromServer();
                else s->abort();
            }
            s->deleteLater();
        }
        kit::async([done = std::move(attempt->done), delivered] { if (done) done(delivered); });
    };
    QObject::connect(socket, &QLocalSocket::connected, socket, [socket, bytes] { socket->write(bytes); });
    QObject::connect(socket, &QLocalSocket::bytesWritten, socket, [socket, finish] {
        if (socket->bytesToWrite() == 0) finish(true);
    });
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket, [finish] { finish(false); });
    attempt->timeout = Scheduler::instance().schedule(timeoutMs / 1000.0, [finish] { finish(false); });
    socket->connectToServer(m_name);
}

} // namespace kit
