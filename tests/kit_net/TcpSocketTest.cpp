/*
 * Runs TcpSocket against real listeners on loopback and checks which events reach its delegate, in
 * what order and on which queue. A recorder turns the callbacks into strings under a mutex,
 * because they arrive on a serial queue while the test's own thread polls for them. The Qt servers
 * and peers belong to the test's thread and depend on it processing events while it waits. The
 * last test uses a delegate that blocks instead, to show that destroying a socket waits for a
 * callback in progress.
 */
#include "kit/foundation/DispatchQueue.h"
#include "kit/net/TcpSocket.h"
#include "kit/testing/Testing.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kit;

namespace {

// Writes down every event as text, checking it arrives on its queue.
class Recorder : public TcpSocketDelegate {
public:
    explicit Recorder(DispatchQueue& q) : m_queue(q) {}

    void socketDidConnect(TcpSocket&, const QString& host, quint16 port) override {
        add(QStringLiteral("connected %1:%2").arg(host).arg(port));
    }
    // Bytes are joined in one buffer and not logged as events, because TCP keeps no message
    // borders: "hello " and "world" may come in one callback or in two.
    void socketDidRead(TcpSocket&, const QByteArray& data) override {
        check();
        std::lock_guard lock(m_mutex);
        m_read += data;
    }
    void socketDidWrite(TcpSocket&, long tag) override { add(QStringLiteral("written %1").arg(tag)); }
    // A failure carries its code and a close without error gives the bare word, so the exact text
    // tells the two apart.
    void socketDidDisconnect(TcpSocket&, const std::optional<TcpSocketError>& error) override {
        add(error ? QStringLiteral("disconnected %1").arg(error->code) : QStringLiteral("disconnected"));
    }

    // Returns a copy made under the lock, so the polling thread never reads a list that is being
    // appended to.
    QStringList events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    QByteArray read() const {
        std::lock_guard lock(m_mutex);
        return m_read;
    }
    bool offQueue() const { return m_offQueue; }

private:
    // Once set, the flag stays set, so a single callback on a wrong queue fails the check at the
    // end of a test. It is atomic because it is read and written without the mutex.
    void check() {
        if (!m_queue.isCurrent()) m_offQueue = true;
    }
    void add(const QString& e) {
        check();
        std::lock_guard lock(m_mutex);
        m_events << e;
    }
    DispatchQueue& m_queue;
    mutable std::mutex m_mutex;
    QStringList m_events;
    QByteArray m_read;
    std::atomic<bool> m_offQueue{false};
};

class TcpSocketTest : public ::testing::Test {
protected:
    // Must stay above the recorder, which keeps a reference to it: members are built in this order
    // and destroyed in reverse.
    SerialQueue queue{QStringLiteral("test.socket.delegate")};
    Recorder recorder{queue};

    // Compares whole entries, so waiting for "disconnected" is not satisfied by one with a code
    // after it. It looks at everything since the test began, so an equal earlier event ends the
    // wait at once.
    bool waitFor(const QString& event) {
        return kit::test::waitUntil([&] { return recorder.events().contains(event); });
    }
};

TEST_F(TcpSocketTest, DeliversBytesBothWaysInOrderAndReportsARemoteClose) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TcpSocket socket(&recorder, queue);
    ASSERT_TRUE(socket.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort()));
    // On loopback the network thread may finish connecting before this line.
    EXPECT_TRUE(socket.isConnecting() || socket.isConnected());

    ASSERT_TRUE(waitFor(QStringLiteral("connected 127.0.0.1:%1").arg(server.serverPort())));
    EXPECT_TRUE(socket.isConnected());
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();

    // A large write between two small ones shows whether queued data keeps its order: a piece of
    // ",last" among the x bytes would break the comparison below.
    QByteArray big(200000, 'x');
    socket.write("first,", 1);
    socket.write(big, 2);
    socket.write(",last", 3);
    // readAll gives only what has arrived so far, so the pieces are gathered until 6 + 200000 + 5
    // = 200011 bytes are there.
    QByteArray got;
    ASSERT_TRUE(kit::test::waitUntil([&] {
        got += peer->readAll();
        return got.size() == 6 + big.size() + 5;
    }));
    EXPECT_EQ(got, "first," + big + ",last");
    ASSERT_TRUE(waitFor(QStringLiteral("written 3")));

    peer->write("hello ");
    peer->flush();
    peer->write("world");
    peer->flush();
    ASSERT_TRUE(kit::test::waitUntil([&] { return recorder.read() == "hello world"; }));

    // Data directly followed by a close: the test waits only for the disconnect, so "bye" must
    // have been delivered before it.
    peer->write("bye");
    peer->flush();
    peer->disconnectFromHost();
    ASSERT_TRUE(waitFor(QStringLiteral("disconnected %1").arg(TcpSocketError::Closed)));
    EXPECT_EQ(recorder.read(), "hello worldbye");
    EXPECT_TRUE(socket.isDisconnected());
    EXPECT_EQ(recorder.events(), (QStringList{
        QStringLiteral("connected 127.0.0.1:%1").arg(server.serverPort()),
        "written 1", "written 2", "written 3",
        QStringLiteral("disconnected %1").arg(TcpSocketError::Closed)}));
    EXPECT_FALSE(recorder.offQueue());
}

TEST_F(TcpSocketTest, RefusedAndLocalCloseAreToldApart) {
    // The probe takes a free port and gives it up when the block ends, which leaves a port number
    // with no listener behind it.
    quint16 closedPort;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    TcpSocket socket(&recorder, queue);
    ASSERT_TRUE(socket.connectToHost(QStringLiteral("127.0.0.1"), closedPort));
    ASSERT_TRUE(waitFor(QStringLiteral("disconnected %1").arg(TcpSocketError::Refused)));

    // The same socket object connects again here, so a refused attempt must leave it usable.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(socket.connectToHost(QStringLiteral("localhost"), server.serverPort()));
    ASSERT_TRUE(waitFor(QStringLiteral("connected localhost:%1").arg(server.serverPort())));
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    // The state changes within the call, while the event comes later on the delegate's queue and
    // has to be waited for.
    socket.disconnect();
    EXPECT_TRUE(socket.isDisconnected());
    ASSERT_TRUE(waitFor(QStringLiteral("disconnected")));
    ASSERT_TRUE(kit::test::waitUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
    socket.disconnect();   // not connected: nothing more to report
    // The condition never holds, so this is a plain pause in which a stray event could still
    // arrive. The three expected ones are the refusal, the connection and the local close.
    kit::test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(recorder.events().size(), 3);
}

TEST_F(TcpSocketTest, RefusesAtOnceWhenBusyOrBadlyAddressed) {
    QString error;
    TcpSocket socket(&recorder, queue);
    // A bad address is reported through the return value and the error text, not to the delegate;
    // the event count at the end confirms it.
    EXPECT_FALSE(socket.connectToHost(QString(), 7001, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(socket.connectToHost(QStringLiteral("127.0.0.1"), 0, &error));
    EXPECT_FALSE(socket.connectToHost(QStringLiteral("no such host!"), 7001, &error));

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(socket.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort(), &error));
    // Cleared so that the check after the next call cannot pass on text left by an earlier
    // failure.
    error.clear();
    EXPECT_FALSE(socket.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort(), &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(waitFor(QStringLiteral("connected 127.0.0.1:%1").arg(server.serverPort())));
    EXPECT_FALSE(socket.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort(), &error));
    kit::test::waitUntil([] { return false; }, 50);
    // Five calls were refused, before, during and after connecting, yet the one successful
    // connection is the only event.
    EXPECT_EQ(recorder.events().size(), 1);
}

TEST_F(TcpSocketTest, ConnectTimeOutIsItsOwnCode) {
    // A listener whose accept queue is full never completes another
    // handshake: the kernel drops the new SYNs.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    // The zeroed address asked for port 0, so the kernel picked one, which is read back here.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    quint16 port = ntohs(addr.sin_port);
    QList<QTcpSocket*> fillers;
    // The fillers take up the accept queue. Some may fail to connect within their 300 ms, which is
    // fine, so the result is ignored.
    for (int i = 0; i < 4; ++i) {
        auto* f = new QTcpSocket;
        f->connectToHost(QHostAddress::LocalHost, port);
        f->waitForConnected(300);
        fillers << f;
    }

    TcpSocket socket(&recorder, queue);
    ASSERT_TRUE(socket.connectToHost(QStringLiteral("127.0.0.1"), port, nullptr, 5));
    // Kernels differ in how they treat a full queue. If the attempt has already ended by now, the
    // time-out cannot be observed and the test is skipped; the clean-up comes first because the
    // skip returns from the test.
    kit::test::waitUntil([] { return false; }, 300);
    if (!recorder.events().isEmpty()) {
        qDeleteAll(fillers);
        ::close(fd);
        GTEST_SKIP() << "the kernel completed or refused the handshake: " << recorder.events().join(",").toStdString();
    }
    // The limit is 5 and the test clock is moved by hand: at 4.9 nothing may be reported, and 0.2
    // more makes 5.1, which is past it.
    kit::test::advance(4.9);
    kit::test::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(recorder.events().isEmpty());
    kit::test::advance(0.2);
    ASSERT_TRUE(waitFor(QStringLiteral("disconnected %1").arg(TcpSocketError::ConnectTimeout)));
    EXPECT_TRUE(socket.isDisconnected());
    qDeleteAll(fillers);
    ::close(fd);
}

TEST_F(TcpSocketTest, ADestroyedSocketOrClearedDelegateHearsNothingMore) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    {
        TcpSocket socket(&recorder, queue);
        ASSERT_TRUE(socket.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort()));
        ASSERT_TRUE(waitFor(QStringLiteral("connected 127.0.0.1:%1").arg(server.serverPort())));
        // With the delegate cleared first, the close on the next line must go unreported, and so
        // must the destruction at the end of the block.
        socket.setDelegate(nullptr);
        socket.disconnect();
    }
    // A second socket on the same recorder and queue acts as a marker: if the log holds just two
    // entries and the last is its connection, the first socket added nothing after its own.
    TcpSocket other(&recorder, queue);
    ASSERT_TRUE(other.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort()));
    ASSERT_TRUE(kit::test::waitUntil([&] { return recorder.events().size() == 2; }));
    kit::test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(recorder.events().size(), 2);
    EXPECT_TRUE(recorder.events().last().startsWith("connected"));
}

} // namespace

namespace {

// Holds its connect callback until released.
class BlockingDelegate : public TcpSocketDelegate {
public:
    // Keeps the delegate's queue busy until the test sets the release flag. The last flag is set
    // just before returning, so it shows that the callback ran to its end.
    void socketDidConnect(TcpSocket&, const QString&, quint16) override {
        entered = true;
        while (!release) std::this_thread::yield();
        left = true;
    }
    std::atomic<bool> entered{false}, release{false}, left{false};
};

TEST(TcpSocketLifetimeTest, DestroyingWaitsForADelegateCallInProgress) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    SerialQueue queue(QStringLiteral("test.socket.blocking"));
    BlockingDelegate delegate;
    auto socket = std::make_unique<TcpSocket>(&delegate, queue);
    ASSERT_TRUE(socket->connectToHost(QStringLiteral("127.0.0.1"), server.serverPort()));
    // The wait is limited to ten seconds, so a connection that never comes fails the assertion
    // below and does not hang the test.
    QElapsedTimer t;
    t.start();
    while (!delegate.entered && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(delegate.entered);

    std::atomic<bool> destroyed{false};
    // Destruction is expected to block, so it runs on its own thread; on this one it would wait
    // for a release that only this thread can give.
    std::thread killer([&] {
        socket.reset();
        destroyed = true;
    });
    t.restart();
    while (t.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(destroyed);   // still inside the delegate
    // The join can return only after this, since the destructor waits for the callback and the
    // callback waits for the flag.
    delegate.release = true;
    killer.join();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(delegate.left);
}

} // namespace
