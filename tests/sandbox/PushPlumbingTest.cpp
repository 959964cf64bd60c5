// The push server's frame plumbing over a real loopback socket.

#include "sandbox/PushFrame.h"
#include "sandbox/PushServer.h"

#include "kit/testing/Testing.h"

#include <QTcpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace sandbox;

namespace {

// Lets expected frames be written as spaced byte pairs, which keeps the header fields readable.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Server and client run in the test's own process and talk over loopback. What the server routes
// to the handler lands in `frames`, and what it writes back is read with readBytes().
class PushPlumbing : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        // Port 0 lets the system pick a free port, which port() then tells the client.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
        server.setHandler(1000, [this](PushConnection& c, const PushFrame& f) {
            frames.append(f);
            // Answer on the same id, as the login answer does.
            c.send(PushFrame::make(1000, f.messageId, QVariantMap{{QStringLiteral("f"), true}}, PushFrame::kAnswer));
        });
        client.connectToHost(QHostAddress::LocalHost, server.port());
        // Waits for both ends, because the client can be connected before the server has taken the
        // connection in.
        ASSERT_TRUE(kit::test::waitUntil([this] {
            return client.state() == QAbstractSocket::ConnectedState && server.connections().size() == 1;
        }));
    }

    // Everything the server wrote until `n` bytes are there.
    QByteArray readBytes(qsizetype n) {
        kit::test::waitUntil([&] {
            received += client.readAll();
            return received.size() >= n;
        }, 5000);
        // Bytes beyond `n` stay in `received` for the next call, so two frames that arrive
        // together can be read one by one. After a time-out the result is shorter than `n` and the
        // caller's comparison fails.
        const QByteArray out = received.left(n);
        received.remove(0, n);
        return out;
    }
    bool serverClosed() {
        return kit::test::waitUntil([this] { return client.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }

    PushServer server;
    QTcpSocket client;
    QList<PushFrame> frames;
    QByteArray received;
};

} // namespace

TEST(PushFrame, WritesTheProtocolsBytes) {
    // Reads as total length 15, header length 15, 00 01, type 1, message id 0x000186A1 = 100001
    // and flags 0x20. An acknowledgement has no body, so both lengths agree. A beat is the length
    // field alone, counting its own four bytes.
    EXPECT_EQ(PushFrame::ack(100001).encode(), hex("00 00 00 0F 00 0F 00 01 00 01 00 01 86 A1 20"));
    EXPECT_EQ(PushFrame::beat(), hex("00 00 00 04"));
    const QByteArray key = "5d2e9a0c71b3f84e6a09c2d7b15e3f8a";
    const PushFrame plain = PushFrame::make(1000, 100001, QVariantMap{{QStringLiteral("f"), true}}, 0x20);
    // The total is 0x19 = 25: the 15 header bytes and the 10 of {"f":true}.
    EXPECT_EQ(plain.encode(), hex("00 00 00 19 00 0F 00 01 03 E8 00 01 86 A1 20") + "{\"f\":true}");
    const PushFrame encrypted = PushFrame::make(1000, 100001, QVariantMap{{QStringLiteral("f"), true}}, 0x30, key);
    // The total is 0x27 = 39: the header and 24 characters of Base64. The length counts the body
    // as sent, not the JSON inside it.
    EXPECT_EQ(encrypted.encode(), hex("00 00 00 27 00 0F 00 01 03 E8 00 01 86 A1 30") + "3+z8J5ZLIBpUDnjcepm9Fw==");
    EXPECT_EQ(encrypted.json(key)->toMap().value(QStringLiteral("f")), QVariant(true));
    // A wrong key of the right length gives no value at all, not garbled JSON.
    EXPECT_FALSE(encrypted.json("another key of thirty-two chars!"));

    PushFrame f;
    // 0xE1 has both of the top bits set and reads as 0x80, so the higher one wins; 0x5E has only
    // the 0x40 one. The lower bits do not matter.
    for (const auto& [flags, qos] : {std::pair{0xE1, 0x80}, {0x5E, 0x40}, {0x80, 0x80}, {0x00, 0x00}}) {
        f.flags = quint8(flags);
        EXPECT_EQ(f.qos(), qos) << flags;
    }
    // 0x5E has the 0x10 bit that sets 0x30 apart from 0x20, but not 0x20 itself, so that bit alone
    // does not make a frame encrypted.
    f.flags = 0x5E;
    EXPECT_FALSE(f.isEncrypted());
    EXPECT_FALSE(f.isAnswer());
}

TEST_F(PushPlumbing, AnswersBeatsAcknowledgesAndRoutesFramesSplitAnyhow) {
    const QByteArray login = PushFrame::make(1000, 100001, QVariantMap{{QStringLiteral("token"), QStringLiteral("T0K")}}, 0x40).encode();
    // A beat, then a frame split inside its header, then two frames in one write.
    client.write(PushFrame::beat() + login.left(7));
    // The beat is answered although the seven bytes behind it are an unfinished frame.
    EXPECT_EQ(readBytes(4), PushFrame::beat());
    client.write(login.mid(7));
    EXPECT_EQ(readBytes(15), PushFrame::ack(100001).encode());   // qos 0x40 is acknowledged
    // The acknowledgement comes before the handler's answer, which is 25 bytes long: 15 of header
    // and 10 of body. The message id stands at offset 10, after the length (4) and three fields of
    // two bytes.
    const QByteArray answer = readBytes(25);
    EXPECT_EQ(qFromBigEndian<quint32>(answer.constData() + 10), 100001u);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].json()->toMap().value(QStringLiteral("token")).toString(), QStringLiteral("T0K"));

    client.write(PushFrame::make(1000, 100002, QVariantMap(), 0x00).encode()
                 + PushFrame::make(1000, 100003, QVariantList{1}, 0x00).encode());
    readBytes(2 * 25);   // two answers, no acknowledgements at qos 0
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[1].messageId, 100002u);
    EXPECT_EQ(frames[2].messageId, 100003u);
    // Three, although four things were sent: the beat is not counted as a frame.
    EXPECT_EQ(server.receivedFrames().size(), 3);

    // A frame whose header says 20 bytes: the body starts there.
    QByteArray wide = PushFrame::make(1000, 100004, {}, 0).encode() + "XXXXX{\"a\":1}";
    // encode() wrote 15 for a frame without a body. With five filler bytes and seven of JSON it is
    // 27 long, so both lengths must be rewritten, in big-endian order. The server must then skip
    // the filler.
    qToBigEndian<quint32>(quint32(wide.size()), wide.data());
    qToBigEndian<quint16>(20, wide.data() + 4);
    client.write(wide);
    readBytes(25);
    ASSERT_EQ(frames.size(), 4);
    EXPECT_EQ(frames[3].body, "{\"a\":1}");
    EXPECT_TRUE(client.state() == QAbstractSocket::ConnectedState);
}

TEST_F(PushPlumbing, FramesGoOutAsTheyAreWritten) {
    const QList<QTcpSocket*> sockets = server.findChildren<QTcpSocket*>();
    // Without a socket the loop below would check nothing and pass.
    ASSERT_FALSE(sockets.isEmpty());
    // LowDelayOption turns off Nagle's algorithm, which could otherwise hold back small writes
    // such as a four-byte beat.
    for (QTcpSocket* socket : sockets) EXPECT_EQ(socket->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
}

TEST_F(PushPlumbing, BeatsEveryClientAtItsInterval) {
    server.setBeatInterval(30);
    kit::test::advance(29);
    // Lets a beat sent too early reach the client, so that the zero below means something.
    kit::test::settle();
    EXPECT_EQ(client.bytesAvailable(), 0);
    kit::test::advance(1);
    EXPECT_EQ(readBytes(4), PushFrame::beat());
}

TEST_F(PushPlumbing, DropsAStreamThatBreaksTheProtocol) {
    // Announces 8 bytes, more than a beat and less than the 15-byte header. All eight are sent, so
    // the server is not waiting for the rest.
    QByteArray tooShort = hex("00 00 00 08 00 0F 00 01");
    client.write(tooShort);
    EXPECT_TRUE(serverClosed());
}

TEST_F(PushPlumbing, DropsAnOversizeFrameBeforeBufferingIt) {
    // Announces 0x7FFFFFFF = 2147483647 bytes but sends 15. The rest never comes, so the close can
    // only follow from the length field.
    client.write(hex("7F FF FF FF 00 0F 00 01 03 E8 00 00 00 01 00"));
    EXPECT_TRUE(serverClosed());
}

TEST_F(PushPlumbing, DropsAHeaderLongerThanItsFrame) {
    QByteArray frame = PushFrame::make(1000, 1, {}, 0).encode();
    // The frame is 15 bytes long, so a header of 16 would put the body past its end.
    qToBigEndian<quint16>(16, frame.data() + 4);
    client.write(frame);
    EXPECT_TRUE(serverClosed());
    EXPECT_TRUE(frames.isEmpty());
}

// Each case has its own server and client and sends its bytes at 0, 10 and 20 seconds. The
// connection is checked just before and just after the 30-second limit.
TEST(PushLoginTimeOut, ConnectionsThatDoNotLogInAreClosed) {
    const struct {
        const char* name;
        QByteArray send;   // every 10 s
        bool open;         // still open after the time-out
    } cases[] = {
        {"silent", {}, false},
        {"beats only", PushFrame::beat(), false},
        {"refused login", PushFrame::make(1000, 100001, QVariantMap{{QStringLiteral("token"), QStringLiteral("bad")}}, 0).encode(), false},
        {"logged in", PushFrame::make(1000, 100001, QVariantMap{{QStringLiteral("token"), QStringLiteral("T0K")}}, 0).encode(), true},
    };
    for (const auto& c : cases) {
        PushServer server;
        server.setBeatInterval(0);
        server.setLoginTimeout(30);
        server.setHandler(1000, [](PushConnection& connection, const PushFrame& f) {
            const bool ok = f.json()->toMap().value(QStringLiteral("token")) == QStringLiteral("T0K");
            // A refused login is answered like a good one; the two differ in this entry and in the
            // answer's "f".
            connection.state().insert(QStringLiteral("loggedIn"), ok);
            connection.send(PushFrame::make(1000, f.messageId, QVariantMap{{QStringLiteral("f"), ok}}, PushFrame::kAnswer));
        });
        QString error;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(kit::test::waitUntil([&] {
            return client.state() == QAbstractSocket::ConnectedState && server.connections().size() == 1;
        })) << c.name;
        for (int second = 0; second < 30; second += 10) {
            if (!c.send.isEmpty()) {
                client.write(c.send);
                // Waits for the reply, so the server has dealt with the bytes before the clock
                // moves on.
                ASSERT_TRUE(kit::test::waitUntil([&] { return client.bytesAvailable() > 0; }, 5000)) << c.name;
                client.readAll();
            }
            // The steps are 10, 10 and 9.5, which stops at 29.5, half a second short of the limit.
            // The step of 1 further down then passes it.
            kit::test::advance(second + 10 < 30 ? 10 : 9.5);
        }
        // Gives a close that came too early time to reach the client. The result is not used, as
        // the next line judges the state.
        kit::test::waitUntil([&] { return client.state() != QAbstractSocket::ConnectedState; }, 100);
        EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState) << c.name << ": closed before the time-out";
        kit::test::advance(1);
        // A connection meant to stay open can only be watched for a while, so that wait is short;
        // one meant to close gets longer.
        const bool closed = kit::test::waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }, c.open ? 300 : 5000);
        EXPECT_EQ(closed, !c.open) << c.name;
        EXPECT_EQ(server.connections().size(), c.open ? 1 : 0) << c.name;
    }
}
