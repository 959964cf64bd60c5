#include "IncomingURLChannel.h"

#include "kit/foundation/Bundle.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace kit {

namespace {
constexpr qint64 kMaxURLLength = 64 * 1024;
}

IncomingURLChannel::IncomingURLChannel(QString serverName, QObject* parent)
    : QObject(parent), m_name(std::move(serverName)) {}

IncomingURLChannel::~IncomingURLChannel() = default;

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
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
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
    // A name left over from a crashed run is taken over.
    if (m_server->listen(m_name)) return true;
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

bool IncomingURLChannel::send(const QString& url, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    QString line = url;
    line.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    socket.write(line.toUtf8() + '\n');
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return written;
}

} // namespace kit
