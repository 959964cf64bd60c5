// The push server's own beats: a client that answers them is not answered
// back, so beats do not bounce between the two sides.

#include "sandbox/PushFrame.h"
#include "sandbox/PushServer.h"

#include "kit/testing/Testing.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

TEST(PushServerBeatTest, TheAnswerToTheServersBeatIsNotAnswered) {
    sandbox::PushServer server;
    QString error;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(kit::test::waitUntil([&] {
        return client.state() == QAbstractSocket::ConnectedState && server.connections().size() == 1;
    }));
    server.setBeatInterval(30);
    kit::test::advance(30);
    QByteArray got;
    ASSERT_TRUE(kit::test::waitUntil([&] { got += client.readAll(); return got.size() >= 4; }, 5000));
    EXPECT_EQ(got, sandbox::PushFrame::beat());

    client.write(sandbox::PushFrame::beat());   // the client's answer
    kit::test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(client.readAll(), QByteArray());

    client.write(sandbox::PushFrame::beat());   // a beat of the client's own is answered
    got.clear();
    EXPECT_TRUE(kit::test::waitUntil([&] { got += client.readAll(); return got.size() >= 4; }, 5000));
}
