#pragma once
// A small HTTPS/1.1 server on loopback for network tests: records every
// request, answers through a handler, and can hold answers back until told.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QSslSocket;
class QTcpServer;

namespace kit::test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray target;                    // path and query as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    bool has(const QByteArray& name) const { return headers.contains(name.toLower()); }
    QString header(const QByteArray& name) const { return QString::fromUtf8(headers.value(name.toLower())); }
};

struct CannedReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body = "{}";
    bool hold = false;        // keep it back until release()
    bool drop = false;        // close the connection instead of answering
};

class TestHttpsServer : public QObject {
public:
    // Serves with $TEST_CERTS_DIR/<certName>.pem and .key; plain HTTP when
    // `tls` is false. Listens on `address` (a loopback one; 127.0.0.1 unless
    // told), which url() names.
    explicit TestHttpsServer(const QString& certName = QStringLiteral("server"), bool tls = true,
                             const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    ~TestHttpsServer() override;

    quint16 port() const;
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

    std::function<CannedReply(const ReceivedRequest&)> handler;
    QList<ReceivedRequest> requests;
    int handshakeFailures = 0;

    int heldCount() const;
    // Held answers whose connection the client still keeps open.
    int heldOpenCount() const;
    // Connections accepted so far.
    int connectionCount() const { return int(m_conns.size()); }
    void release();            // sends every held answer

    // Path of the CA file that trusts server.pem.
    static QString certsDir();

private:
    struct Conn;
    void onConnection(QSslSocket* socket);
    void onReadable(Conn* c);
    void answer(Conn* c, const CannedReply& reply);

    QTcpServer* m_server = nullptr;
    bool m_tls;
    QList<Conn*> m_conns;
    QList<QPair<QPointer<QSslSocket>, CannedReply>> m_held;
};

} // namespace kit::test
