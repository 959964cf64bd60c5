// What peers can make the HTTP server hold, and for how long: time-outs on
// the manual clock, the connection cap, the budget for request bodies, the
// bytes read ahead while an answer is delayed, garbage over TLS, and TLS
// handshakes: many at once, stalled ones, and a server that goes meanwhile.

#include "ClientSign.h"

#include "sandbox/HttpServer.h"

#include "kit/testing/Testing.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

using namespace sandbox;

namespace {

// Answers every request with its path and body size; "/slow" after 20 s.
HttpServer::Handler echo() {
    // The body size in the answer lets a test see that a whole body arrived: a POST of 4000 bytes
    // to /next is answered "/next 4000".
    return [](const HttpRequest& r) {
        HttpResponse response = HttpResponse::bytes(r.path.toUtf8() + ' ' + QByteArray::number(r.body.size()), "text/plain");
        if (r.path == QLatin1String("/slow")) response.delayMs = 20000;
        return response;
    };
}

// A plain TCP peer that gathers what the server sends. The socket sits behind a pointer, so
// clients can be kept in a vector and moved when it grows.
struct Client {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray got;

    // From `from`, another loopback address for another peer.
    bool connectTo(quint16 port, const QHostAddress& from = QHostAddress::LocalHost) {
        // Binding before connecting fixes the address the server sees the connection come from,
        // which its count per peer goes by.
        socket->bind(from);
        socket->connectToHost(QHostAddress::LocalHost, port);
        // Tells that the client's side is connected. The server may not have taken the connection
        // in yet, so tests that depend on its count wait for that as well.
        return kit::test::waitUntil([this] { return socket->state() == QAbstractSocket::ConnectedState; });
    }
    void read() { got += socket->readAll(); }
    bool isClosed() const { return socket->state() == QAbstractSocket::UnconnectedState; }
    // Waits (real time) for the server to close, keeping what it sent.
    bool waitClosed(int realMs = 5000) {
        const bool closed = kit::test::waitUntil([this] {
            read();
            return isClosed();
        }, realMs);
        // One more read for bytes that came in together with the close, so a last answer such as a
        // 408 is not lost.
        read();
        return closed;
    }
    // Lets real I/O run for a moment; true when the socket is still open.
    bool staysOpen(int realMs = 150) {
        // Ends early if the socket closes; otherwise it runs for the full time. The answer is
        // therefore "still open after this long", and a test pays that time in full when all is
        // well.
        kit::test::waitUntil([this] {
            read();
            return isClosed();
        }, realMs);
        return !isClosed();
    }
};

// Port 0 lets the system pick a free one, which tests read back from the server. The check is an
// EXPECT because GoogleTest's ASSERT macros can't be used in a function that returns a value.
std::unique_ptr<HttpServer> plainServer(const HttpLimits& limits) {
    auto server = std::make_unique<HttpServer>(echo(), limits);
    QString error;
    EXPECT_TRUE(server->listenPlain(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
    return server;
}

// Three different values, so the moment of closing shows which limit applied. What is not set here
// keeps its default.
HttpLimits shortTimeOuts() {
    HttpLimits limits;
    limits.readTimeoutSeconds = 5;
    limits.firstRequestTimeoutSeconds = 8;
    limits.idleTimeoutSeconds = 10;
    return limits;
}

// Another peer on this machine: loopback addresses other than 127.0.0.1 are
// other peers to the server.
const QHostAddress kOtherPeer(QStringLiteral("127.0.0.2"));

} // namespace

TEST(HttpServerTimeOuts, SlowOrSilentPeersAreClosedOnTheClock) {
    const struct {
        const char* name;
        QByteArray send;
        double sendAt;       // seconds after connecting
        double limit;        // seconds until the server gives up
        // Left empty where the server should close without a word.
        QByteArray answer;   // what the peer has heard by then
    } cases[] = {
        {"nothing sent", "", 0, 8, ""},
        {"idle after an answer", "GET /a HTTP/1.1\r\n\r\n", 0, 10, "HTTP/1.1 200 OK"},
        {"header cut short", "GET /a HTTP/1.1\r\nHost: x", 0, 5, "HTTP/1.1 408 Request Timeout"},
        {"body cut short", "POST /a HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", 0, 5, "HTTP/1.1 408 Request Timeout"},
        {"a first request begun late", "GET /a HTTP/1.1\r\nHost: x", 4, 8, "HTTP/1.1 408 Request Timeout"},
    };
    for (const auto& c : cases) {
        // A new server and client for each row, so no timer or count carries over from the row
        // before.
        auto server = plainServer(shortTimeOuts());
        Client client;
        ASSERT_TRUE(client.connectTo(server->port())) << c.name;
        // The clock must not move before the server has the connection, or its time-outs would
        // start late and the sums below would be off.
        ASSERT_TRUE(kit::test::waitUntil([&] { return server->connectionCount() == 1; })) << c.name;
        kit::test::advance(c.sendAt);
        client.socket->write(c.send);
        // The server has taken in what was sent (and answered a whole request).
        const bool whole = c.answer.startsWith("HTTP/1.1 200");
        // Each kind of row has its own sign that the server is up to date: an answer for a whole
        // request, buffered bytes for a part of one, nothing for a silent peer. Moving the clock
        // sooner would start the read time-out at the wrong moment.
        ASSERT_TRUE(kit::test::waitUntil([&] {
            client.read();
            return whole ? !client.got.isEmpty() : c.send.isEmpty() || server->bufferedBytes() > 0;
        })) << c.name;
        ASSERT_EQ(client.got.isEmpty(), !whole) << c.name;

        // Stops half a second short of the limit, then goes half a second past it. For the late
        // request that is 4, then 7.5 and 8.5 seconds. Its read time-out alone would end at 4 + 5
        // = 9, so a close by 8.5 shows that the limit on the first request still holds.
        kit::test::advance(c.limit - c.sendAt - 0.5);
        EXPECT_TRUE(client.staysOpen()) << c.name;
        kit::test::advance(1);
        EXPECT_TRUE(client.waitClosed()) << c.name;
        // A row without an expected answer demands silence, so an unasked-for 408 would fail it
        // too.
        EXPECT_TRUE(c.answer.isEmpty() ? client.got.isEmpty() : client.got.startsWith(c.answer))
            << c.name << ": " << client.got.constData();
    }
}

TEST(HttpServerTimeOuts, TricklingBytesDoesNotMoveTheReadDeadline) {
    auto server = plainServer(shortTimeOuts());
    Client client;
    ASSERT_TRUE(client.connectTo(server->port()));
    qsizetype sent = 0;
    for (const QByteArray& piece : {QByteArray("GET /a"), QByteArray(" HTTP/1.1\r\n"), QByteArray("Host: x\r\n")}) {
        client.socket->write(piece);
        sent += piece.size();
        // The header is never finished, so nothing leaves the buffer and its size must equal all
        // the bytes sent so far. This makes sure each piece was read before the clock moves on.
        ASSERT_TRUE(kit::test::waitUntil([&] { return server->bufferedBytes() == sent; }));
        kit::test::advance(2);   // 2, 4, 6 s after the first byte
    }
    // The clock stands at 6 seconds, past the limit of 5 from the first byte. Had each piece
    // started the time-out again, the last one, sent at 4, would have kept the connection open
    // until 9.
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.got.startsWith("HTTP/1.1 408 Request Timeout")) << client.got.constData();
}

TEST(HttpServerTimeOuts, AnAnswerTheServerDelaysIsNotCutOff) {
    auto server = plainServer(shortTimeOuts());
    Client client;
    ASSERT_TRUE(client.connectTo(server->port()));
    client.socket->write("GET /slow HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(kit::test::waitUntil([&] { return server->bufferedBytes() == 0 && server->connectionCount() == 1; }));
    // Beyond the limits of 5, 8 and 10 seconds, but one second short of the delayed answer. A
    // connection that is waiting for the server must not be counted as idle.
    kit::test::advance(19);
    EXPECT_TRUE(client.staysOpen());
    EXPECT_TRUE(client.got.isEmpty());
    // Reaches the 20 seconds of the delay, and the answer goes out.
    kit::test::advance(1);
    EXPECT_TRUE(kit::test::waitUntil([&] {
        client.read();
        return client.got.contains("/slow 0");
    }));
    EXPECT_TRUE(client.staysOpen());   // kept alive: the idle time-out starts now
}

TEST(HttpServerCaps, ConnectionsOverTheCapHear503AndAreClosed) {
    HttpLimits limits;
    limits.maxConnections = 3;
    auto server = plainServer(limits);
    std::vector<Client> clients(5);
    for (auto& client : clients) {
        ASSERT_TRUE(client.connectTo(server->port()));
        // Gives the server time to take in one client before the next one connects, so the first
        // three get the places. The result is not checked: for the first two neither condition
        // comes true, and the wait just runs its 300 ms.
        kit::test::waitUntil([&] { return server->connectionCount() == 3 || client.socket->bytesAvailable() > 0; }, 300);
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(clients[i].staysOpen()) << i;
    // A refused peer hears why before the close, instead of seeing its connection drop.
    for (int i = 3; i < 5; ++i) {
        EXPECT_TRUE(clients[i].waitClosed()) << i;
        EXPECT_TRUE(clients[i].got.startsWith("HTTP/1.1 503 Service Unavailable")) << clients[i].got.constData();
    }
    // A place that frees up is taken again.
    clients[0].socket->abort();
    // The server has to notice the lost connection first, or the late client would meet a full
    // house.
    ASSERT_TRUE(kit::test::waitUntil([&] { return server->connectionCount() == 2; }));
    Client late;
    ASSERT_TRUE(late.connectTo(server->port()));
    late.socket->write("GET /late HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(kit::test::waitUntil([&] {
        late.read();
        return late.got.contains("/late 0");
    }));
}

TEST(HttpServerCaps, APeerOverItsShareHears503WhileAnotherGetsIn) {
    HttpLimits limits;
    limits.maxConnections = 4;
    // The share is smaller than the cap of 4, so when the third connection is refused there is
    // still room in total and the share must be the reason.
    limits.maxConnectionsPerPeer = 2;
    auto server = plainServer(limits);
    std::vector<Client> greedy(3);
    for (auto& client : greedy) {
        ASSERT_TRUE(client.connectTo(server->port(), kOtherPeer));
        kit::test::waitUntil([&] { return server->connectionCount() == 2 || client.socket->bytesAvailable() > 0; }, 300);
    }
    EXPECT_TRUE(greedy[2].waitClosed());
    EXPECT_TRUE(greedy[2].got.startsWith("HTTP/1.1 503 Service Unavailable")) << greedy[2].got.constData();
    EXPECT_EQ(server->connectionCount(kOtherPeer), 2);

    Client other;
    ASSERT_TRUE(other.connectTo(server->port()));
    other.socket->write("GET /other HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(kit::test::waitUntil([&] {
        other.read();
        return other.got.contains("/other 0");
    })) << other.got.constData();
    // Refusing the third connection must not cost the peer the two it already has.
    EXPECT_TRUE(greedy[0].staysOpen() && greedy[1].staysOpen());
}

TEST(HttpServerCaps, FortyPeersAnnouncing16MiBBodiesGetNoMoreThanTheBodyBudget) {
    const HttpLimits limits;   // the defaults the sandbox runs with
    const qsizetype announced = limits.request.maxBodyBytes;
    // Whole bodies that fit in the budget, rounded down. The checks below make sure that at least
    // one fits and at least one of the 40 does not, or the test would prove nothing if the
    // defaults changed.
    const int fit = int(limits.maxBodyBytesHeld / announced);
    ASSERT_GE(fit, 1);
    ASSERT_LT(fit, 40);
    auto server = plainServer(limits);
    std::vector<Client> clients(40);
    const QByteArray head = "POST /big HTTP/1.1\r\nContent-Length: " + QByteArray::number(announced) + "\r\n\r\n";
    const QByteArray chunk(256 * 1024, 'x');
    for (auto& client : clients) {
        ASSERT_TRUE(client.connectTo(server->port()));
        // Sends 256 KiB of a much larger announced body. The refusals must therefore follow from
        // the announced length, since the bytes really sent stay far below it.
        client.socket->write(head + chunk);
    }
    int refused = 0;
    ASSERT_TRUE(kit::test::waitUntil([&] {
        // Counted afresh on every poll, because a client that was refused earlier still has its
        // 503 and would otherwise be added again.
        refused = 0;
        for (auto& client : clients) {
            client.read();
            refused += client.got.startsWith("HTTP/1.1 503 Service Unavailable") ? 1 : 0;
        }
        return refused == 40 - fit;
    })) << refused;
    // What the server holds is the started bodies, not 40 × 16 MiB.
    EXPECT_LE(server->bufferedBytes(), fit * (chunk.size() + 128 * 1024));

    // The bodies that fit are taken in whole, and their room is given back.
    Client* first = nullptr;
    for (auto& client : clients) {
        // A client that has heard nothing is one whose body was accepted and is still awaited.
        if (!client.got.isEmpty()) continue;
        first = &client;
        break;
    }
    ASSERT_NE(first, nullptr);
    // Together with the first chunk this makes exactly the announced length.
    QByteArray rest(announced - chunk.size(), 'y');
    first->socket->write(rest);
    ASSERT_TRUE(kit::test::waitUntil([&] {
        first->read();
        return first->got.contains("/big " + QByteArray::number(announced));
    }, 20000)) << first->got.left(200).constData();
    Client next;
    ASSERT_TRUE(next.connectTo(server->port()));
    // Announces another body of the same size. Silence is the good sign here: a 503 would mean
    // that the finished body still takes up its room.
    next.socket->write(head);
    EXPECT_TRUE(next.staysOpen(300));
    EXPECT_TRUE(next.got.isEmpty()) << next.got.constData();
}

TEST(HttpServerCaps, RequestsQueuedBehindADelayedAnswerWaitInTheirSocket) {
    const HttpLimits limits;
    auto server = plainServer(limits);
    Client client;
    ASSERT_TRUE(client.connectTo(server->port()));
    QByteArray queued;
    int count = 0;
    // Each request is 45 bytes of header and 4000 of body, so passing 4 MiB takes 1037 of them.
    for (; queued.size() < 4 * 1024 * 1024; ++count)
        queued += "POST /next HTTP/1.1\r\nContent-Length: 4000\r\n\r\n" + QByteArray(4000, 'q');
    client.socket->write("GET /slow HTTP/1.1\r\n\r\n" + queued);
    // The condition never comes true, so this lets real I/O run for 300 ms. The manual clock
    // stands still meanwhile, and the slow answer stays pending with the queue behind it.
    kit::test::waitUntil([&] { return false; }, 300);
    // About one request header read ahead, and what Qt reads from the kernel.
    EXPECT_LE(server->bufferedBytes(), limits.request.maxHeaderBytes + 1 + 64 * 1024);

    // Releases the delayed answer. The server must then read on from the socket and answer every
    // queued request, or the count would stop short.
    kit::test::advance(20);
    EXPECT_TRUE(kit::test::waitUntil([&] {
        client.read();
        return client.got.count("/next 4000") == count;
    }, 20000)) << client.got.count("/next 4000") << " of " << count;
    EXPECT_TRUE(client.got.startsWith("HTTP/1.1 200 OK"));
}

namespace {

// Passes bytes between a client and the server and can slip bytes of its
// own into the stream toward the server.
class Relay : public QObject {
public:
    // Listens on a free port and opens a connection to the server for the client that arrives. The
    // sockets are kept in single members, so a relay serves one client.
    explicit Relay(quint16 serverPort) : m_serverPort(serverPort) {
        m_listener.listen(QHostAddress::LocalHost, 0);
        connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            m_client = m_listener.nextPendingConnection();
            m_upstream = new QTcpSocket(this);
            connect(m_client, &QTcpSocket::readyRead, this, [this] { m_upstream->write(m_client->readAll()); });
            connect(m_upstream, &QTcpSocket::readyRead, this, [this] { m_client->write(m_upstream->readAll()); });
            // Sends on what the client had already written while the connection to the server was
            // being made.
            connect(m_upstream, &QTcpSocket::connected, this, [this] { m_upstream->write(m_client->readAll()); });
            m_upstream->connectToHost(QHostAddress::LocalHost, m_serverPort);
        });
    }
    quint16 port() const { return m_listener.serverPort(); }
    // The bytes enter the stream behind the client's back, between its own TLS records. A client
    // must have connected first, since the socket to the server is made at that moment.
    void inject(const QByteArray& bytes) { m_upstream->write(bytes); }
    // False as long as no client has come, so a relay that was never used does not look closed.
    bool upstreamClosed() const { return m_upstream && m_upstream->state() == QAbstractSocket::UnconnectedState; }

private:
    quint16 m_serverPort;
    QTcpServer m_listener;
    QTcpSocket* m_client = nullptr;
    QTcpSocket* m_upstream = nullptr;
};

// Loads the server's certificate chain and its RSA key from the test folder. Peer verification is
// off, so clients are not asked for a certificate.
QSslConfiguration serverTls() {
    const QString dir = testsupport::certsDir();
    QFile keyFile(dir + QStringLiteral("/server.key"));
    EXPECT_TRUE(keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(QSslCertificate::fromPath(dir + QStringLiteral("/server.pem")));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

} // namespace

TEST(HttpServerTls, GarbageAfterTheHandshakeClosesTheConnection) {
    HttpServer server(echo());
    QString error;
    ASSERT_TRUE(server.listenTls(QHostAddress::LocalHost, 0, serverTls(), &error)) << error.toStdString();
    Relay relay(server.port());
    QSslSocket client;
    client.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Goes to the relay's port and not the server's, which puts the relay in the path of the
    // encrypted stream.
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), relay.port());
    ASSERT_TRUE(kit::test::waitUntil([&] { return client.isEncrypted(); }));
    client.write("GET /tls HTTP/1.1\r\n\r\n");
    QByteArray got;
    // A full exchange first, so that the close further down can't be put down to a failed
    // handshake.
    ASSERT_TRUE(kit::test::waitUntil([&] {
        got += client.readAll();
        return got.contains("/tls 0");
    })) << got.constData();
    ASSERT_EQ(server.connectionCount(), 1);

    // An application-data record that does not decrypt, then plain text.
    relay.inject(QByteArray::fromHex("1703030020") + QByteArray(32, '\0') + "GET /plain HTTP/1.1\r\n\r\n");
    // The injected record announces 0x20 = 32 bytes, and 32 follow, so it is complete but can't be
    // decrypted. The close has to show on both sides: at the relay's socket and in the server's
    // own count.
    EXPECT_TRUE(kit::test::waitUntil([&] { return relay.upstreamClosed() && server.connectionCount() == 0; }, 5000));
}

namespace {

// A TLS client that sends its requests at once (they wait in the socket
// until the handshake is done) and keeps what comes back.
struct TlsClient {
    std::unique_ptr<QSslSocket> socket = std::make_unique<QSslSocket>();
    QByteArray got;

    // Returns without waiting, so calling it in a row leaves several handshakes under way
    // together. With empty requests the peer completes its handshake and then stays silent.
    void start(quint16 port, const QByteArray& requests, const QHostAddress& from = QHostAddress::LocalHost) {
        socket->bind(from);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        socket->write(requests);
    }
    void read() { got += socket->readAll(); }
};

} // namespace

TEST(HttpServerTls, PeersConnectingAtOnceAreEachAnsweredInOrderOnTheServersThread) {
    std::vector<QThread*> handlerThreads;
    HttpServer server([&](const HttpRequest& r) {
        // Appended without a lock, which holds as long as the handler runs on one thread. The end
        // of the test checks that it does.
        handlerThreads.push_back(QThread::currentThread());
        return HttpResponse::bytes(r.path.toUtf8() + ' ' + QByteArray::number(r.body.size()), "text/plain");
    });
    QString error;
    ASSERT_TRUE(server.listenTls(QHostAddress::LocalHost, 0, serverTls(), &error)) << error.toStdString();

    constexpr int kPeers = 12, kRequests = 3;
    std::vector<TlsClient> clients(kPeers);
    for (int i = 0; i < kPeers; ++i) {
        QByteArray requests;
        for (int j = 0; j < kRequests; ++j)
            requests += "GET /p" + QByteArray::number(i) + "-r" + QByteArray::number(j) + " HTTP/1.1\r\n\r\n";
        clients[i].start(server.port(), requests);
    }
    // Counts status lines, so the wait ends when each peer has all three answers, in whatever
    // order the peers are served.
    ASSERT_TRUE(kit::test::waitUntil([&] {
        bool all = true;
        for (auto& c : clients) {
            c.read();
            all = all && c.got.count("HTTP/1.1 200 OK") == kRequests;
        }
        return all;
    }, 20000));
    for (int i = 0; i < kPeers; ++i) {
        // Each answer must lie further on than the one before. Starting at -1 also catches a
        // missing first answer, since indexOf gives -1 and that is not greater than -1.
        qsizetype last = -1;
        for (int j = 0; j < kRequests; ++j) {
            const qsizetype at = clients[i].got.indexOf("/p" + QByteArray::number(i) + "-r" + QByteArray::number(j) + " 0");
            EXPECT_GT(at, last) << "peer " << i << " answer " << j << ":\n" << clients[i].got.constData();
            last = at;
        }
    }
    EXPECT_EQ(handlerThreads.size(), size_t(kPeers * kRequests));
    for (QThread* t : handlerThreads) EXPECT_EQ(t, QThread::currentThread());
}

TEST(HttpServerTls, PeersOverTheCapWaitForRoomInsteadOfBeingRefusedAfterTheirHandshake) {
    // A handshake costs the server its CPU: a peer over the cap is not
    // encrypted only to hear 503. It waits, and the held connections hand
    // their room on after their answers while peers wait.
    HttpLimits limits;
    // Twelve peers for three places, so most of them have to wait for room.
    limits.maxConnections = 3;
    HttpServer server(echo(), limits);
    QString error;
    ASSERT_TRUE(server.listenTls(QHostAddress::LocalHost, 0, serverTls(), &error)) << error.toStdString();
    constexpr int kPeers = 12;
    std::vector<TlsClient> clients(kPeers);
    for (int i = 0; i < kPeers; ++i) clients[i].start(server.port(), "GET /p" + QByteArray::number(i) + " HTTP/1.1\r\n\r\n");
    int mostHeld = 0;
    ASSERT_TRUE(kit::test::waitUntil([&] {
        // Sampled on every poll, as the count has long since changed by the time the last peer is
        // answered.
        mostHeld = std::max(mostHeld, server.connectionCount());
        int answered = 0;
        for (auto& c : clients) {
            c.read();
            // Counts an answer of any status. A 503 thus ends the wait too and is reported by the
            // check on 200 below, instead of as a time-out.
            answered += c.got.contains("HTTP/1.1 ") ? 1 : 0;
        }
        return answered == kPeers;
    }, 20000));
    for (int i = 0; i < kPeers; ++i)
        EXPECT_TRUE(clients[i].got.startsWith("HTTP/1.1 200 ") && clients[i].got.contains("/p" + QByteArray::number(i) + " 0"))
            << clients[i].got.constData();
    EXPECT_LE(mostHeld, limits.maxConnections);
}

TEST(HttpServerTls, PeersThatNeverFinishTheirHandshakeHoldUpNoOneAndAreClosed) {
    // More stalled peers than the server has handshake threads.
    const struct {
        const char* name;
        // The second row announces 0x0200 = 512 bytes and sends 40, the third announces 0x0100 =
        // 256 and sends none. In both the server is left waiting inside a record.
        QByteArray sends;
    } stalls[] = {
        {"silent after connecting", {}},
        {"half a ClientHello record", QByteArray::fromHex("1603010200") + QByteArray(40, '\x01')},
        {"a record header only", QByteArray::fromHex("16030100")},
    };
    HttpLimits limits;
    // The test never moves the manual clock, so this limit runs out in real time. It is kept short
    // for that reason.
    limits.handshakeTimeoutSeconds = 1.5;
    HttpServer server(echo(), limits);
    QString error;
    ASSERT_TRUE(server.listenTls(QHostAddress::LocalHost, 0, serverTls(), &error)) << error.toStdString();

    std::vector<Client> stalled;
    // Three rounds of the three kinds make nine stalled peers.
    for (int round = 0; round < 3; ++round) {
        for (const auto& stall : stalls) {
            stalled.emplace_back();
            ASSERT_TRUE(stalled.back().connectTo(server.port())) << stall.name;
            if (!stall.sends.isEmpty()) stalled.back().socket->write(stall.sends);
        }
    }
    TlsClient good;
    good.start(server.port(), "GET /through HTTP/1.1\r\n\r\n");
    // The good peer came last and must still be answered while the nine are stuck.
    ASSERT_TRUE(kit::test::waitUntil([&] {
        good.read();
        return good.got.contains("/through 0");
    }, 5000)) << good.got.constData();
    // Confirms that the answer came during the stalls and not after they had been cleared away.
    for (size_t i = 0; i < stalled.size(); ++i) EXPECT_FALSE(stalled[i].isClosed()) << stalls[i % 3].name;

    for (size_t i = 0; i < stalled.size(); ++i) EXPECT_TRUE(stalled[i].waitClosed(10000)) << stalls[i % 3].name;
    // The one left is the good peer, and the next request shows that its connection still works.
    EXPECT_EQ(server.connectionCount(), 1);
    good.socket->write("GET /still HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(kit::test::waitUntil([&] {
        good.read();
        return good.got.contains("/still 0");
    }));
}

TEST(HttpServerTls, AServerDestroyedWithHandshakesUnderWayClosesThePeers) {
    // Different pauses catch the handshakes at different stages when the server goes, from barely
    // begun to possibly finished.
    for (int delayMs : {0, 2, 10, 40}) {
        auto server = std::make_unique<HttpServer>(echo());
        QString error;
        ASSERT_TRUE(server->listenTls(QHostAddress::LocalHost, 0, serverTls(), &error)) << error.toStdString();
        Client stalled;
        ASSERT_TRUE(stalled.connectTo(server->port()));
        std::vector<TlsClient> clients(4);
        for (auto& c : clients) c.start(server->port(), "GET /x HTTP/1.1\r\n\r\n");
        // Waits for the given time and lets the sockets work meanwhile; the condition is never
        // true.
        kit::test::waitUntil([] { return false; }, delayMs);
        // Destroys the server while peers are connected. They must see their connections close,
        // including the plain one that never began a handshake.
        server.reset();
        EXPECT_TRUE(stalled.waitClosed()) << delayMs;
        for (auto& c : clients) {
            EXPECT_TRUE(kit::test::waitUntil([&] {
                c.read();
                return c.socket->state() == QAbstractSocket::UnconnectedState;
            }, 5000)) << delayMs;
        }
    }
}

TEST(HttpServerTls, SilentPeersHoldNoMoreThanTheirShareAndOnlyUntilTheFirstRequestTimeOut) {
    // One peer opens more connections than its share and sends nothing on
    // them: it holds its share, and each for the first-request time-out.
    HttpLimits limits;
    limits.maxConnections = 4;
    // Half of the total cap, so the silent peer can't take the places that the honest one needs.
    limits.maxConnectionsPerPeer = 2;
    limits.firstRequestTimeoutSeconds = 3;
    HttpServer server(echo(), limits);
    QString error;
    ASSERT_TRUE(server.listenTls(QHostAddress::LocalHost, 0, serverTls(), &error)) << error.toStdString();
    std::vector<TlsClient> silent(4);
    // Four connections from one address, twice its share.
    for (auto& c : silent) c.start(server.port(), {}, kOtherPeer);
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.connectionCount(kOtherPeer) == 2; }));

    // Connects from the other loopback address while the silent peer has connections waiting, and
    // must get through past them.
    TlsClient honest;
    honest.start(server.port(), "GET /through HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(kit::test::waitUntil([&] {
        honest.read();
        return honest.got.contains("/through 0");
    })) << honest.got.constData();
    // Asks the clients' own sockets, which tells a connection that was let in from one that waits
    // before its handshake; to the client both are connected.
    auto encrypted = [&] {
        return std::count_if(silent.begin(), silent.end(), [](const TlsClient& c) { return c.socket->isEncrypted(); });
    };
    auto closed = [&] {
        return std::count_if(silent.begin(), silent.end(),
                             [](const TlsClient& c) { return c.socket->state() == QAbstractSocket::UnconnectedState; });
    };
    EXPECT_EQ(encrypted(), 2) << "the peer's others wait before their handshake";
    EXPECT_EQ(server.connectionCount(kOtherPeer), 2);

    // The silent ones go at the time-out, and the peer's waiting ones follow
    // them in; the answered connection stays.
    kit::test::advance(2.5);
    // At 2.5 seconds the limit of 3 has not run out, so the first two still hold their places.
    EXPECT_EQ(server.connectionCount(kOtherPeer), 2);
    // Now 3.5 seconds, past the limit of the first two.
    kit::test::advance(1);
    // Two closed and two encrypted at the same moment show that the waiting pair has moved into
    // the freed places, since a closed connection no longer counts as encrypted.
    ASSERT_TRUE(kit::test::waitUntil([&] { return closed() == 2 && encrypted() == 2 && server.connectionCount(kOtherPeer) == 2; }));
    // The second pair's time began when it was let in, so it gets its own 3 seconds, and 3.5 more
    // go past them.
    kit::test::advance(3.5);
    EXPECT_TRUE(kit::test::waitUntil([&] { return closed() == 4 && server.connectionCount(kOtherPeer) == 0; }));
    // The honest peer has been idle for these 7 seconds and is still served: the limit on the
    // first request ended with its first answer.
    honest.socket->write("GET /still HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(kit::test::waitUntil([&] {
        honest.read();
        return honest.got.contains("/still 0");
    }));
}
