/*
 * Accepts connections, cuts the incoming bytes into HTTP requests and writes back what the test's
 * handler returns. A Conn per accepted socket gathers bytes until a request is whole; the request
 * is then recorded, passed to the handler, and answered, dropped or put on the held list. Both
 * kinds of server deliver QSslSocket objects, so the code after accepting is shared. Work is
 * driven by Qt signals, so the event loop must run for requests to be served.
 */
#include "TestHttpsServer.h"

#include <algorithm>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

namespace kit::test {

// The buffer holds bytes received but not yet used up by a whole request. The QPointer turns null
// when the socket is deleted, while the Conn itself lives as long as the server, which is why
// connectionCount() includes closed connections.
struct TestHttpsServer::Conn {
    QPointer<QSslSocket> socket;
    QByteArray buffer;
};

QString TestHttpsServer::certsDir() { return qEnvironmentVariable("TEST_CERTS_DIR"); }

namespace {
// Plain HTTP: hand out QSslSocket objects that never start encryption, so
// both kinds are served by the same code.
class PlainServer : public QTcpServer {
protected:
    // Queuing the socket is what raises pendingConnectionAvailable, which the constructor listens
    // to.
    void incomingConnection(qintptr fd) override {
        auto* s = new QSslSocket(this);
        s->setSocketDescriptor(fd);
        addPendingConnection(s);
    }
};
} // namespace

TestHttpsServer::TestHttpsServer(const QString& certName, bool tls, const QHostAddress& address) : m_tls(tls) {
    if (tls) {
        auto* server = new QSslServer(this);
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        QFile certFile(certsDir() + QLatin1Char('/') + certName + QStringLiteral(".pem"));
        QFile keyFile(certsDir() + QLatin1Char('/') + certName + QStringLiteral(".key"));
        certFile.open(QIODevice::ReadOnly);
        keyFile.open(QIODevice::ReadOnly);
        conf.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
        conf.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(conf);
        server->setHandshakeTimeout(60000);
        connect(server, &QSslServer::errorOccurred, this,
                [this](QSslSocket*, QAbstractSocket::SocketError) { ++handshakeFailures; });
        m_server = server;
    } else {
        m_server = new PlainServer;
        m_server->setParent(this);
    }
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (m_server->hasPendingConnections())
            onConnection(static_cast<QSslSocket*>(m_server->nextPendingConnection()));
    });
    // Port 0 lets the system pick a free port, so servers can run side by side; port() reads back
    // the choice.
    m_server->listen(address, 0);
    handler = [](const ReceivedRequest&) { return CannedReply{}; };
}

TestHttpsServer::~TestHttpsServer() {
    for (Conn* c : m_conns) {
        if (c->socket) c->socket->abort();
        delete c;
    }
}

quint16 TestHttpsServer::port() const { return m_server->serverPort(); }

QUrl TestHttpsServer::url(const QString& pathAndQuery) const {
    // The path goes in last, so percent escapes in it, such as %20, cannot be taken for place
    // markers.
    return QUrl(QStringLiteral("%1://%2:%3%4")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_server->serverAddress().toString())
                    .arg(port())
                    .arg(pathAndQuery));
}

void TestHttpsServer::onConnection(QSslSocket* socket) {
    auto* c = new Conn{socket, {}};
    m_conns.append(c);
    connect(socket, &QIODevice::readyRead, this, [this, c] { onReadable(c); });
    // Bytes may have arrived before readyRead was connected, and no further signal is promised for
    // them, so read once now.
    onReadable(c);
}

void TestHttpsServer::onReadable(Conn* c) {
    if (!c->socket) return;
    c->buffer += c->socket->readAll();
    // One read may bring part of a request or several requests; loop until what is left is
    // incomplete.
    while (true) {
        int end = c->buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        QList<QByteArray> lines = c->buffer.left(end).split('\n');
        ReceivedRequest req;
        QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            QByteArray line = lines.at(i).trimmed();
            int colon = line.indexOf(':');
            if (colon > 0) req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        qsizetype length = req.headers.value("content-length", "0").toLongLong();
        // Wait for the whole body. With "POST /a HTTP/1.1" and "Content-Length: 5", end is 35, the
        // body starts at 39, and 44 bytes are needed.
        if (c->buffer.size() < end + 4 + length) return;
        req.body = c->buffer.mid(end + 4, length);
        c->buffer.remove(0, end + 4 + length);
        // Recorded before the handler runs, so dropped and held requests are listed too.
        requests.append(req);
        CannedReply reply = handler(req);
        if (reply.drop) {
            c->socket->abort();
            return;
        }
        if (reply.hold) m_held.append({c->socket, reply});
        else answer(c, reply);
    }
}

void TestHttpsServer::answer(Conn* c, const CannedReply& reply) {
    if (!c->socket) return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    if (!reply.contentType.isEmpty()) out += "Content-Type: " + reply.contentType + "\r\n";
    // The connection stays open, so the client needs the length to know where the body ends.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    out += reply.body;
    c->socket->write(out);
}

int TestHttpsServer::heldCount() const { return int(m_held.size()); }

int TestHttpsServer::heldOpenCount() const {
    return int(std::count_if(m_held.cbegin(), m_held.cend(), [](const auto& held) {
        return held.first && held.first->state() == QAbstractSocket::ConnectedState;
    }));
}

void TestHttpsServer::release() {
    // Taking the list first leaves heldCount() at zero; the answers then go out in the order they
    // were held.
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& [socket, reply] : held) {
        for (Conn* c : m_conns)
            if (c->socket == socket) answer(c, reply);
    }
}

} // namespace kit::test
