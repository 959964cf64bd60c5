/*
 * Tests a store lookup, a source of push tokens and a map manager, whose answers come through
 * callbacks. Lookups go over HTTPS to a local server, token requests are answered from the main
 * queue, and the map manager reports once the start gate opens, or inside start() if it is open
 * already. Settings and setters choose the outcome, and they must be in place before the call they
 * are meant for. The token source and the map manager are shared objects, so their tests reset
 * them to keep one test's state out of the next.
 */
#include "kit/testing/TestHttpsServer.h"

#include "kit/foundation/Bundle.h"
#include "kit/services/ConfigurableTokenSource.h"
#include "kit/services/StoreLookup.h"
#include "kit/testing/Testing.h"

#include <QTcpServer>
#include <gtest/gtest.h>
#include <optional>

using namespace kit;
using kit::test::CannedReply;
using kit::test::ReceivedRequest;
using kit::test::TestHttpsServer;

namespace {

class StoreLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::set(QStringLiteral("extraCAFile"), TestHttpsServer::certsDir() + QStringLiteral("/ca.pem"));
        Settings::set(QStringLiteral("storeLookupURL"), server.url(QStringLiteral("/store")).toString());
        // The id holds a space, an ampersand, an equals sign and a non-ASCII character, each of
        // which has to be escaped in a query value.
        Settings::set(QStringLiteral("storeId"), QStringLiteral("12 34&x=中"));
    }
    // Turns the asynchronous lookup into a plain call by running the event loop until the callback
    // has stored its answer. If none comes, the expectation fails and a default answer is
    // returned, so an empty optional is never read.
    StoreLookup::Answer run(StoreLookup& lookup) {
        std::optional<StoreLookup::Answer> answer;
        lookup.lookup([&](const StoreLookup::Answer& a) { answer = a; });
        EXPECT_TRUE(kit::test::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(StoreLookup::Answer{});
    }
    TestHttpsServer server;
};

TEST_F(StoreLookupTest, AsksWithTheEscapedStoreIdAndHandsOnTheJson) {
    server.handler = [](const ReceivedRequest&) {
        // The body is JSON although the content type says JavaScript, so the type must not decide
        // whether it is parsed.
        return CannedReply{200, "text/javascript; charset=utf-8",
                           R"({"resultCount":1,"results":[{"version":"2.0.1","trackViewUrl":"https://store/app"}]})"};
    };
    StoreLookup lookup;
    StoreLookup::Answer a = run(lookup);
    ASSERT_TRUE(a.received);
    // value() gives a default for a missing key or index, so a body of the wrong shape fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(a.json.toMap().value("results").toList().value(0).toMap().value("version").toString(),
              QStringLiteral("2.0.1"));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].method, "GET");
    // "/lookup" is added to the configured path. The space becomes %20, & becomes %26, = becomes
    // %3D, and the last character its three UTF-8 bytes, %E4%B8%AD.
    EXPECT_EQ(server.requests[0].target, "/store/lookup?id=12%2034%26x%3D%E4%B8%AD");
}

TEST_F(StoreLookupTest, AnswersThatAreNotJsonArriveWithoutJsonAndFailuresAsNotReceived) {
    // A 404 still counts as received, because a reply came; the HTML body only leaves the JSON
    // invalid.
    server.handler = [](const ReceivedRequest&) { return CannedReply{404, "text/html", "<html>"}; };
    StoreLookup lookup;
    StoreLookup::Answer a = run(lookup);
    EXPECT_TRUE(a.received);
    EXPECT_FALSE(a.json.isValid());

    quint16 closedPort;
    {
        // The probe takes a free port and gives it up at the end of the block, so the lookup below
        // meets a port where nothing listens and the connection fails.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    Settings::set(QStringLiteral("storeLookupURL"), QStringLiteral("https://127.0.0.1:%1").arg(closedPort));
    EXPECT_FALSE(run(lookup).received);
}

TEST_F(StoreLookupTest, GivesUpAfterTwentySeconds) {
    server.handler = [](const ReceivedRequest&) { return CannedReply{200, "application/json", "{}", true}; };
    StoreLookup lookup;
    std::optional<StoreLookup::Answer> answer;
    lookup.lookup([&](const StoreLookup::Answer& a) { answer = a; });
    // The lookup has to be waiting on the held reply before the clock is moved.
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 1; }));
    // The steps add up to 19.9 and then 20.1, so the limit must fall between them. The answer is
    // checked with no further turn of the loop, so it must arrive within advance() itself.
    kit::test::advance(19.9);
    EXPECT_FALSE(answer.has_value());
    kit::test::advance(0.2);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->received);
}

TEST(ConfigurableTokenSourceTest, AnswersLaterWithTheConfiguredTokenOrFailure) {
    auto source = ConfigurableTokenSource::shared();
    source->reset();
    QList<std::pair<QByteArray, QString>> answers;
    // Tokens and failures go into one list, with the unused half of the pair empty, so their order
    // and number can be checked together.
    auto onToken = [&answers](const QByteArray& t) { answers.append({t, QString()}); };
    auto onError = [&answers](const QString& e) { answers.append({QByteArray(), e}); };

    source->requestToken(onToken, onError);
    EXPECT_TRUE(answers.isEmpty());   // never inside the request
    kit::test::drainMain();
    ASSERT_EQ(answers.size(), 1);
    // With no token configured after the reset, the source supplies one of 32 bytes and returns
    // the same one when asked again.
    EXPECT_EQ(answers[0].first.size(), 32);
    EXPECT_EQ(answers[0].first, source->token());   // stable
    EXPECT_TRUE(answers[0].second.isEmpty());

    source->setToken(QByteArray::fromHex("00ff10"));
    source->requestToken(onToken, onError);
    // The failure is set while the request before it is still queued. That request must still
    // deliver 00ff10, so the outcome is fixed when the request is made and not when it is
    // answered.
    source->setFailure(QStringLiteral("no service"));
    source->requestToken(onToken, onError);
    kit::test::drainMain();
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[1].first, QByteArray::fromHex("00ff10"));
    EXPECT_TRUE(answers[2].first.isEmpty());
    EXPECT_EQ(answers[2].second, QStringLiteral("no service"));
    source->reset();
}

} // namespace

// The map kit's manager: started during a launch, it waits for the first
// frame, then tells its delegate both states and each change of the network.
#include "kit/foundation/Clock.h"
#include "kit/foundation/StartGate.h"
#include "kit/net/Reachability.h"
#include "kit/services/MapManager.h"

namespace {

// Both kinds of report go into one list as text, which makes their relative order visible.
class MapStates : public MapGeneralDelegate {
public:
    void onGetNetworkState(int error) override {
        EXPECT_TRUE(isMainThread());
        heard << QStringLiteral("network %1").arg(error);
    }
    void onGetPermissionState(int error) override {
        EXPECT_TRUE(isMainThread());
        heard << QStringLiteral("permission %1").arg(error);
    }
    QStringList heard;
};

class MapManagerTest : public ::testing::Test {
protected:
    void SetUp() override { MapManager::shared().resetForTesting(); }
    void TearDown() override {
        MapManager::shared().resetForTesting();
        Reachability::resetForTesting();
        // The gate is shared by the whole process. Left closed, it would hold back a later test
        // that expects its answer from within start().
        startgate::open();
    }
};

TEST_F(MapManagerTest, WaitsForTheFirstFrameThenReportsBothStatesAndNetworkChanges) {
    Settings::set(QStringLiteral("mapSearchURL"), QStringLiteral("https://127.0.0.1:1/map/nearby"));
    // Set before the start, so that the first network report is 0.
    Reachability::setStatusForTesting(Reachability::ViaWiFi);
    MapStates states;
    startgate::close();
    MapManager& manager = MapManager::shared();
    EXPECT_TRUE(manager.start(&states));
    // Turns the loop for the full time, so a report sent too early would be caught.
    kit::test::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(states.heard.isEmpty()) << "nothing before the first frame";
    EXPECT_EQ(manager.networkState(), MapManager::Unknown);

    startgate::open();
    ASSERT_TRUE(kit::test::waitUntil([&] { return states.heard.size() == 2; }));
    EXPECT_EQ(states.heard, QStringList({"permission 0", "network 0"}));

    // A second start changes nothing: the first delegate stays.
    MapStates other;
    // A repeated start still returns true and is counted, although its delegate is not taken.
    EXPECT_TRUE(manager.start(&other));
    EXPECT_EQ(manager.startCount(), 2);
    EXPECT_EQ(manager.generalDelegate(), &states);

    Reachability::setStatusForTesting(Reachability::NotReachable);
    ASSERT_TRUE(kit::test::waitUntil([&] { return states.heard.size() == 3; }));
    EXPECT_EQ(states.heard.last(), "network 2");
    // Cellular gives 0 just as WiFi did, so the code tells reachable from not reachable and does
    // not name the kind of link.
    Reachability::setStatusForTesting(Reachability::ViaCellular);
    ASSERT_TRUE(kit::test::waitUntil([&] { return states.heard.size() == 4; }));
    EXPECT_EQ(states.heard.last(), "network 0");
    EXPECT_TRUE(other.heard.isEmpty());

    // A delegate that goes hears nothing more.
    manager.clearDelegate(&states);
    Reachability::setStatusForTesting(Reachability::NotReachable);
    // The manager goes on tracking the network without a delegate. Its own state is awaited here
    // because the list no longer grows.
    kit::test::waitUntil([&] { return manager.networkState() == MapManager::NetworkError; });
    EXPECT_EQ(states.heard.size(), 4);
}

TEST_F(MapManagerTest, WithoutASearchServiceThePermissionIsRefused) {
    for (const QString& address : {QString(), QStringLiteral("file:///etc/passwd"), QStringLiteral("nothing")}) {
        SCOPED_TRACE(address.toStdString());
        // A second start would keep the first delegate, so each address needs a fresh manager.
        MapManager::shared().resetForTesting();
        Settings::set(QStringLiteral("mapSearchURL"), address);
        MapStates states;
        MapManager::shared().start(&states);   // the gate is open: at once
        ASSERT_FALSE(states.heard.isEmpty());
        // Only the first entry is compared, since a network report may follow the permission.
        EXPECT_EQ(states.heard.first(), "permission 300");
    }
}

} // namespace
