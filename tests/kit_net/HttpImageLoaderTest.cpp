/*
 * Loads pictures from a local HTTPS server and checks when the loader goes to the network, when it
 * answers from its cache and what it hands on after a failure. The fixture makes the server's
 * authority known and scripts its replies; the picture's reply is held until release(), so a test
 * can look at the loader while a fetch is under way. The number of requests the server received is
 * the evidence for sharing, caching and retrying.
 */
#include "kit/testing/TestHttpsServer.h"

#include "kit/foundation/Bundle.h"
#include "kit/net/HttpImageLoader.h"
#include "kit/testing/ImageTesting.h"
#include "kit/testing/Testing.h"

#include <gtest/gtest.h>

using namespace kit;
using kit::test::CannedReply;
using kit::test::ReceivedRequest;
using kit::test::TestHttpsServer;

namespace {

QByteArray pngOf(QColor colour) { return kit::test::pngOf(8, 6, colour); }

class HttpImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this authority the loader would refuse the server's certificate and the good
        // picture could not load.
        Settings::set(QStringLiteral("extraCAFile"), TestHttpsServer::certsDir() + QStringLiteral("/ca.pem"));
        server.handler = [](const ReceivedRequest& req) {
            // The last field holds the reply back until release(); the other two replies go out at
            // once.
            if (req.target == "/red.png") return CannedReply{200, "image/png", pngOf(Qt::red), true};
            if (req.target == "/junk.png") return CannedReply{200, "image/png", "not a picture"};
            return CannedReply{404, "text/html", "missing"};
        };
    }
    // Members are destroyed in reverse order, so the loader goes away before the server it talks
    // to.
    TestHttpsServer server;
    HttpImageLoader loader;
};

TEST_F(HttpImageLoaderTest, FetchesOnceSharingTheFetchThenServesFromTheCache) {
    QUrl url = server.url(QStringLiteral("/red.png"));
    QList<QImage> got;
    loader.load(url, [&](const QImage& i) { got << i; });
    // This second load comes before the first has an answer, so it has to join the running fetch.
    loader.load(url, [&](const QImage& i) { got << i; });
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 1; }));
    // The reply is still held, so nothing can be in the cache yet.
    EXPECT_TRUE(loader.cached(url).isNull());
    server.release();
    ASSERT_TRUE(kit::test::waitUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0].size(), QSize(8, 6));
    EXPECT_EQ(got[1].pixelColor(0, 0), QColor(Qt::red));

    loader.load(url, [&](const QImage& i) { got << i; });
    // A cached picture needs no network round trip, so settle() is enough for the callback to
    // arrive.
    kit::test::settle();
    ASSERT_EQ(got.size(), 3);
    EXPECT_FALSE(got[2].isNull());
    EXPECT_EQ(loader.cached(url).size(), QSize(8, 6));
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(HttpImageLoaderTest, FailuresGiveANullImageAndAreNotCached) {
    // The requests field is how many reach the server per attempt; it is 0 where the address is
    // turned down beforehand.
    struct Case { const char* name; QUrl url; int requests; };
    const QList<Case> cases = {
        {"missing", server.url(QStringLiteral("/missing.png")), 1},
        {"not a picture", server.url(QStringLiteral("/junk.png")), 1},
        {"other scheme", QUrl(QStringLiteral("ftp://127.0.0.1/red.png")), 0},
        {"local file", QUrl(QStringLiteral("file:///etc/hostname")), 0},
        {"no address", QUrl(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second attempt shows that a failure is not remembered: the missing picture costs one
        // more request and again gives a null image.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::optional<QImage> got;
            // The server's list keeps growing across cases, so the difference is what counts.
            qsizetype before = server.requests.size();
            loader.load(c.url, [&](const QImage& i) { got = i; });
            ASSERT_TRUE(kit::test::waitUntil([&] { return got.has_value(); }));
            EXPECT_TRUE(got->isNull());
            EXPECT_EQ(server.requests.size() - before, c.requests);   // tried again each time
        }
    }
}

} // namespace
