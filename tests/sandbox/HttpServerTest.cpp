// The HTTP server's connection handling over a real loopback socket, with
// the manual clock driving delayed answers.

#include "sandbox/HttpServer.h"
#include "sandbox/MultipartForm.h"

#include "kit/testing/Testing.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace sandbox;

namespace {

// Gives each test its own server and one raw client socket already connected to it, so tests can
// write exact request bytes and watch the connection's state.
class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The body echoes the request path, so a test can tell from the raw bytes which request an
        // answer belongs to. Two paths change the outcome: /slow is held for 2000 ms and /drop
        // gets no answer.
        server = std::make_unique<HttpServer>([this](const HttpRequest& r) {
            seen.append(r.path);
            HttpResponse response = HttpResponse::bytes(r.path.toUtf8(), "text/plain");
            if (r.path == QLatin1String("/slow")) response.delayMs = 2000;
            if (r.path == QLatin1String("/drop")) response.drop = true;
            return response;
        });
        QString error;
        // Port 0 lets the system pick a free port, so the client must ask server->port() for the
        // real one.
        ASSERT_TRUE(server->listenPlain(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
        client.connectToHost(QHostAddress::LocalHost, server->port());
        // connectToHost() only starts the connection, so the wait is needed before a test writes
        // or checks the state.
        ASSERT_TRUE(kit::test::waitUntil([this] { return client.state() == QAbstractSocket::ConnectedState; }));
    }

    // Collects what arrives during `realMs`. The predicate is always false, so the wait never ends
    // early, and the last readAll() picks up bytes that came after the final poll.
    QByteArray readFor(int realMs) {
        QByteArray got;
        kit::test::waitUntil([&] {
            got += client.readAll();
            return false;
        }, realMs);
        return got + client.readAll();
    }

    std::unique_ptr<HttpServer> server;
    QTcpSocket client;
    // Paths in the order the handler received them; a request the server holds back or rejects
    // does not appear.
    QStringList seen;
};

} // namespace

TEST_F(HttpServerTest, ADelayedAnswerHoldsBackTheRequestsBehindIt) {
    // Both requests go out in one write, so the second is already sent while the first answer is
    // pending.
    client.write("GET /slow HTTP/1.1\r\n\r\nGET /fast HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(readFor(200).isEmpty());
    EXPECT_EQ(seen, QStringList{QStringLiteral("/slow")});   // the second waits its turn
    // Two seconds on the manual clock cover the 2000 ms delay of /slow; the 200 ms of real waiting
    // above does not.
    kit::test::advance(2);
    const QByteArray both = readFor(200);
    const auto slow = both.indexOf("/slow");
    const auto fast = both.indexOf("/fast");
    // indexOf() gives -1 for missing text, so without this check a lost /slow answer would still
    // let the order check pass.
    ASSERT_GE(slow, 0) << both.constData();
    EXPECT_GT(fast, slow);
    EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
}

TEST_F(HttpServerTest, DropClosesWithoutAnswer) {
    client.write("GET /drop HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(kit::test::waitUntil([this] { return client.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_TRUE(client.readAll().isEmpty());
}

TEST_F(HttpServerTest, ABadRequestIsAnsweredThenClosed) {
    // One good request, one malformed and one good again: the last must never reach the handler,
    // as `seen` confirms below.
    client.write("GET /ok HTTP/1.1\r\n\r\nBROKEN\r\n\r\nGET /never HTTP/1.1\r\n\r\n");
    QByteArray got;
    EXPECT_TRUE(kit::test::waitUntil([&] {
        // Reads on every poll so the 200 and the 400 gather in one buffer until the server closes.
        got += client.readAll();
        return client.state() == QAbstractSocket::UnconnectedState;
    }, 5000));
    got += client.readAll();
    EXPECT_TRUE(got.startsWith("HTTP/1.1 200 OK")) << got.constData();
    EXPECT_TRUE(got.contains("HTTP/1.1 400 Bad Request"));
    EXPECT_TRUE(got.contains("Connection: close"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("/ok")});
}

// An answer written while the peer has not yet acknowledged the segment
// before must not wait for its delayed acknowledgement (Nagle's algorithm).
TEST_F(HttpServerTest, AnswersGoOutAsTheyAreWritten) {
    client.write("GET /ok HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(readFor(200).startsWith("HTTP/1.1 200 OK"));
    const QList<QTcpSocket*> sockets = server->findChildren<QTcpSocket*>();
    // With no sockets found, the loop below would check nothing and pass.
    ASSERT_FALSE(sockets.isEmpty());
    for (QTcpSocket* socket : sockets) EXPECT_EQ(socket->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
}

TEST(HttpServerForms, ReadsTheMultipartFormQtSends) {
    std::optional<MultipartForm> form;
    QString error;
    HttpServer server([&](const HttpRequest& r) {
        form = MultipartForm::parse(r.header("Content-Type"), r.body, &error);
        return HttpResponse::json(QVariantMap{{QStringLiteral("code"), QStringLiteral("0")}});
    });
    ASSERT_TRUE(server.listenPlain(QHostAddress::LocalHost, 0, &error));

    QByteArray picture(5000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values before repeating, so the
    // picture includes NUL, CR and LF; i = 37 gives 259, stored as 3.
    for (int i = 0; i < picture.size(); ++i) picture[i] = char(i * 7);
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"upload\"; filename=\"20260302090000.png\""));
    part.setBody(picture);
    multi->append(part);
    QNetworkAccessManager network;
    QNetworkReply* reply = network.post(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/upload/commonupload?type=8").arg(server.port()))), multi);
    // The form must live until the request has been sent, so the reply owns it and deletes it
    // along with itself.
    multi->setParent(reply);
    ASSERT_TRUE(kit::test::waitUntil([reply] { return reply->isFinished(); }));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();

    // Stays empty if the handler never ran or the parse failed.
    ASSERT_TRUE(form) << error.toStdString();
    ASSERT_EQ(form->parts().size(), 1);
    const auto* upload = form->part(QStringLiteral("upload"));
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->fileName, QStringLiteral("20260302090000.png"));
    EXPECT_EQ(upload->contentType, "image/png");
    EXPECT_EQ(upload->data, picture);
}
