/*
 * Runs nearby searches against a local HTTPS server and checks both what is sent and what comes
 * back. The fixture writes the server's address and certificate authority into the settings, and
 * the server's handler picks a canned reply by the keyword it finds in the request. An accepted
 * start returns before its result is known, so the tests turn the event loop until the recorder,
 * set as the delegate, has the result. Replies can also be held on the server, which lets a test
 * change or destroy the search while an answer is still outstanding.
 */
#include "kit/testing/TestHttpsServer.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Json.h"
#include "kit/services/NearbySearch.h"
#include "kit/testing/Testing.h"

#include <QThread>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>

using namespace kit;
using kit::test::CannedReply;
using kit::test::ReceivedRequest;
using kit::test::TestHttpsServer;

namespace {

// Keeps the results in order of arrival. offMain is never set back to false, so one callback on
// another thread is enough to fail the check.
class Recorder : public NearbySearchDelegate {
public:
    void nearbySearchDidFinish(NearbySearch&, const NearbySearchResult& r) override {
        if (!isMainThread()) offMain = true;
        results << r;
    }
    QList<NearbySearchResult> results;
    bool offMain = false;
};

class NearbySearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Refusals planted by refuseNextStarts belong to no single search object, so they are
        // reset both before and after a test.
        NearbySearch::resetForTesting();
        Settings::set(QStringLiteral("extraCAFile"), TestHttpsServer::certsDir() + QStringLiteral("/ca.pem"));
        Settings::set(QStringLiteral("mapSearchURL"), server.url(QStringLiteral("/map/search")).toString());
        // The target is only a path and a query, which QUrl reads as a relative URL. Full decoding
        // is needed for the comparison with the Chinese keywords below.
        server.handler = [](const ReceivedRequest& req) {
            QUrlQuery q(QUrl(QString::fromUtf8(req.target)));
            QString keyword = q.queryItemValue("keyword", QUrl::FullyDecoded);
            // The first place has numbers as coordinates and the second has strings. Both forms
            // must be read as doubles: "120.159" is expected back as 120.159.
            if (keyword == QStringLiteral("银行"))
                return CannedReply{200, "application/json",
                                   json::serialize(QVariantMap{{"error", 0}, {"places", QVariantList{
                                       QVariantMap{{"name", "工商银行"}, {"latitude", 30.251}, {"longitude", 120.161}},
                                       QVariantMap{{"name", "建设银行"}, {"latitude", "30.249"}, {"longitude", "120.159"}}}}})};
            if (keyword == QStringLiteral("酒店")) return CannedReply{200, "application/json", "{\"error\":5}"};
            // The last field, true, makes the server hold this reply until release() is called.
            if (keyword == QStringLiteral("held")) return CannedReply{200, "application/json", "{\"error\":0,\"places\":[]}", true};
            return CannedReply{500, "text/html", "no"};
        };
        search.setDelegate(&recorder);
    }
    void TearDown() override { NearbySearch::resetForTesting(); }

    // The page is left at its default, which must show up in the request as page=0.
    static NearbySearchOption option(const QString& keyword) {
        NearbySearchOption o;
        o.centre = {30.25, 120.16};
        o.radius = 1000;
        o.keyword = keyword;
        return o;
    }

    // Members are destroyed in reverse order: the search goes first, while the recorder it points
    // to and the server still exist.
    TestHttpsServer server;
    Recorder recorder;
    NearbySearch search;
};

TEST_F(NearbySearchTest, StartedFromAWorkerItReturnsThePlacesOnTheMainThread) {
    bool accepted = false;
    // The worker is finished and deleted before the result is awaited, so the search cannot depend
    // on the thread that started it. Reading accepted is free of a race because wait() has
    // returned.
    QThread* worker = QThread::create([&] { accepted = search.start(option(QStringLiteral("银行"))); });
    worker->start();
    worker->wait();
    delete worker;
    ASSERT_TRUE(accepted);
    ASSERT_TRUE(kit::test::waitUntil([&] { return !recorder.results.isEmpty(); }));
    EXPECT_FALSE(recorder.offMain);
    const NearbySearchResult& r = recorder.results.first();
    EXPECT_EQ(r.error, 0);
    ASSERT_EQ(r.places.size(), 2);
    EXPECT_EQ(r.places[0].name, QStringLiteral("工商银行"));
    EXPECT_DOUBLE_EQ(r.places[0].coordinate.latitude, 30.251);
    EXPECT_DOUBLE_EQ(r.places[1].coordinate.longitude, 120.159);

    ASSERT_EQ(server.requests.size(), 1);
    QUrl sent(QString::fromUtf8(server.requests[0].target));
    EXPECT_EQ(sent.path(), QStringLiteral("/map/search"));
    QUrlQuery q(sent);
    EXPECT_EQ(q.queryItemValue("keyword", QUrl::FullyDecoded), QStringLiteral("银行"));
    // The comparison is exact, so the coordinates must be written with enough digits to read back
    // as the same doubles.
    EXPECT_EQ(q.queryItemValue("lat").toDouble(), 30.25);
    EXPECT_EQ(q.queryItemValue("lng").toDouble(), 120.16);
    EXPECT_EQ(q.queryItemValue("radius"), QStringLiteral("1000"));
    EXPECT_EQ(q.queryItemValue("page"), QStringLiteral("0"));
}

TEST_F(NearbySearchTest, ServiceErrorsAndFailuresComeBackAsErrorCodes) {
    // The HTTP status is 200 here; the 5 comes from the JSON body and is handed on unchanged.
    ASSERT_TRUE(search.start(option(QStringLiteral("酒店"))));
    ASSERT_TRUE(kit::test::waitUntil([&] { return recorder.results.size() == 1; }));
    EXPECT_EQ(recorder.results[0].error, 5);
    EXPECT_TRUE(recorder.results[0].places.isEmpty());

    // This keyword has no canned answer and gets the 500 reply. No particular code is promised for
    // it, only one other than 0.
    ASSERT_TRUE(search.start(option(QStringLiteral("加油站"))));
    ASSERT_TRUE(kit::test::waitUntil([&] { return recorder.results.size() == 2; }));
    EXPECT_NE(recorder.results[1].error, 0);
}

TEST_F(NearbySearchTest, KeywordCannotAddParameters) {
    // Left unescaped, the & would add a second radius of 1 and the # would start a fragment.
    // allQueryItemValues would show the extra radius next to 1000.
    QUrl url = NearbySearch::requestUrl(QUrl("https://h/s"), option(QStringLiteral("a&radius=1#x y+")));
    QUrlQuery q(url);
    EXPECT_EQ(q.allQueryItemValues("radius"), QStringList{"1000"});
    EXPECT_EQ(q.queryItemValue("keyword", QUrl::FullyDecoded), QStringLiteral("a&radius=1#x y+"));
    EXPECT_TRUE(url.fragment().isEmpty());
}

TEST_F(NearbySearchTest, RefusedStartsAnswerAtOnceAndSendNothing) {
    // The first two starts use up the planted refusals, the third is refused for its empty
    // keyword, and the fourth goes through. One result and one request therefore belong to that
    // fourth start.
    NearbySearch::refuseNextStarts(2);
    EXPECT_FALSE(search.start(option(QStringLiteral("银行"))));
    EXPECT_FALSE(search.start(option(QStringLiteral("银行"))));
    EXPECT_FALSE(search.start(option(QString())));   // nothing to search
    EXPECT_TRUE(search.start(option(QStringLiteral("银行"))));
    ASSERT_TRUE(kit::test::waitUntil([&] { return recorder.results.size() == 1; }));
    EXPECT_EQ(server.requests.size(), 1);

    // The same search object now refuses, so the address is read at each start and not kept from
    // an earlier one.
    Settings::set(QStringLiteral("mapSearchURL"), QString());
    EXPECT_FALSE(search.start(option(QStringLiteral("银行"))));
}

TEST_F(NearbySearchTest, AResultAfterTheDelegateWasClearedIsDropped) {
    ASSERT_TRUE(search.start(option(QStringLiteral("held"))));
    // The request must have reached the server before the delegate is cleared, or release() would
    // have no reply to let go.
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 1; }));
    search.setDelegate(nullptr);
    server.release();
    // The condition is never true, so this turns the loop for the full time and gives an unwanted
    // result the chance to arrive.
    kit::test::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(recorder.results.isEmpty());

    // Nor when the delegate is set again before the result comes: it is the
    // result of a search made for an earlier delegate.
    search.setDelegate(&recorder);
    ASSERT_TRUE(search.start(option(QStringLiteral("held"))));
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 1; }));
    search.setDelegate(nullptr);
    // This is the same recorder as before, so comparing delegate pointers on arrival could not
    // tell the two settings apart.
    search.setDelegate(&recorder);
    server.release();
    kit::test::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(recorder.results.isEmpty());

    // And one for a search object that has gone.
    auto gone = std::make_unique<NearbySearch>();
    gone->setDelegate(&recorder);
    ASSERT_TRUE(gone->start(option(QStringLiteral("held"))));
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 1; }));
    // The search is destroyed while its reply is held, so the completion must not touch the
    // object.
    gone.reset();
    server.release();
    kit::test::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(recorder.results.isEmpty());
}

} // namespace
