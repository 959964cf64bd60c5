#include "BackendStub.h"

#include "TestKeys.h"

#include "kit/foundation/Bundle.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

namespace coretest {

StubReply json(const QByteArray& body, int status) {
    StubReply r;
    r.body = body;
    r.status = status;
    return r;
}

BackendStub::BackendStub() {
    m_server = new QSslServer(this);
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    QFile certFile(certPath("server.pem"));
    QFile keyFile(certPath("server.key"));
    certFile.open(QIODevice::ReadOnly);
    keyFile.open(QIODevice::ReadOnly);
    conf.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
    conf.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(conf);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (m_server->hasPendingConnections()) {
            auto* socket = static_cast<QSslSocket*>(m_server->nextPendingConnection());
            auto* c = new Conn{socket, {}};
            m_conns.append(c);
            connect(socket, &QIODevice::readyRead, this, [this, c] { onReadable(c); });
            onReadable(c);
        }
    });
    m_server->listen(QHostAddress::LocalHost, 0);
    handler = [](const StubRequest&) { return StubReply{}; };
}

BackendStub::~BackendStub() {
    for (Conn* c : m_conns) {
        if (c->socket) c->socket->abort();
        delete c;
    }
}

QUrl BackendStub::baseUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_server->serverPort()));
}

void BackendStub::install() const {
    kit::Settings::set("baseURL", baseUrl().toString());
    kit::Settings::set("extraCAFile", certPath("ca.pem"));
    installBackendKey();
}

void BackendStub::onReadable(Conn* c) {
    if (!c->socket) return;
    c->buffer += c->socket->readAll();
    while (true) {
        const qsizetype end = c->buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = c->buffer.left(end).split('\n');
        StubRequest req;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = req.headers.value("content-length", "0").toLongLong();
        if (c->buffer.size() < end + 4 + length) return;
        req.body = c->buffer.mid(end + 4, length);
        c->buffer.remove(0, end + 4 + length);
        requests.append(req);
        const StubReply reply = handler(req);
        if (reply.hold) m_held.append({c, reply});
        else answer(c, reply);
    }
}

void BackendStub::answer(Conn* c, const StubReply& reply) {
    if (!c->socket) return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    if (!reply.contentType.isEmpty()) out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    out += reply.body;
    c->socket->write(out);
}

void BackendStub::release() {
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& [conn, reply] : held) {
        StubReply r = reply;
        r.hold = false;
        answer(conn, r);
    }
}

} // namespace coretest
