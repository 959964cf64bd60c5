// Module base, login, beat, reconnect, push and system-notice modules over a
// scripted transport, with time moved by the manual clock.

#include "FakeTransport.h"

#include "push/NBAutoBeatModule.h"
#include "push/NBAutoReconnectModule.h"
#include "push/NBBeat.h"
#include "push/NBDateUtils.h"
#include "push/NBStrUtils.h"
#include "push/NBList.h"
#include "push/NBPacketFactory.h"
#include "push/NBPubSubMessage.h"
#include "push/NBPush.h"
#include "push/NBPushModule.h"
#include "push/NBQueuePool.h"
#include "push/NBRange.h"
#include "push/NBStream.h"
#include "push/NBSystemNoticeModule.h"
#include "push/NBSystemOfflineMessage.h"
#include "push/NBUserModule.h"

#include "kit/foundation/Json.h"
#include "kit/testing/Testing.h"

#include <gtest/gtest.h>

namespace {

// Builds what the server would send. An empty body sets no dictionary, so the frame is a bare
// header; pass NBPacketTypeQ for frames the server starts by itself.
std::shared_ptr<NBPacket> serverFrame(std::uint16_t type, std::uint32_t id, const QVariantMap& body = {},
                                      std::uint8_t qa = NBPacketTypeA) {
    auto p = std::make_shared<NBPacket>();
    p->setMessageType(type);
    p->setMessageId(id);
    p->setQaType(qa);
    if (!body.isEmpty()) p->setMessageDict(body);
    return p;
}

// Gives each test a stream that is already connected over the fake transport. Modules are
// activated afterwards, so they do not see this first connection being made.
class NBModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // make fills in the shared state through its argument; the test drives the network and
        // inspects requests through it while the stream owns the transport.
        stream = NBStream::createWithTransport(FakeTransport::make(fake));
        ASSERT_TRUE(stream->connectHost(QStringLiteral("push.test"), 7001));
        // connectHost merely starts the attempt. The fake has to report success, and settling lets
        // the stream handle that report before the test goes on.
        fakeConnected(*fake);
        kit::test::settle();
    }

    // Sends the packet through its byte form, so the stream's parsing is exercised too, and
    // returns after the resulting work has settled.
    void receive(const std::shared_ptr<NBPacket>& p) {
        fakeReceive(*fake, p->streamData());
        kit::test::settle();
    }

    // Frames the client wrote since the last call.
    QList<std::shared_ptr<NBPacket>> written() {
        // Writes may still be queued when a test asks, so they are settled first. Without this a
        // frame could turn up in the next call's list.
        kit::test::settle();
        QList<std::shared_ptr<NBPacket>> out;
        for (const auto& bytes : fakeTakeWrites(*fake)) {
            // A beat is shorter than a packet header and is recorded as a null entry, which keeps
            // its place in the order of writes.
            if (NBBeat::isBeatData(bytes)) out.append(nullptr);   // a beat
            else out.append(NBPacket::packetWithData(bytes));
        }
        return out;
    }

    std::shared_ptr<FakeTransport::Shared> fake;
    std::shared_ptr<NBStream> stream;
};

// Counts each outcome separately, so a test can check that the right callback ran and that its
// opposite did not. The counters are atomic, so a callback may arrive on another thread.
struct UserListener : NBUserModuleDelegate {
    std::atomic<int> authenticated{0}, refused{0}, loggedOut{0}, logoutRefused{0}, remote{0};
    void nbUserModuleDidAuthenticate(NBUserModule&, const std::shared_ptr<NBResponse>&) override { ++authenticated; }
    void nbUserModuleDidNotAuthenticate(NBUserModule&, const std::shared_ptr<NBResponse>&) override { ++refused; }
    void nbUserModuleDidLoginOut(NBUserModule&, const std::shared_ptr<NBResponse>&) override { ++loggedOut; }
    void nbUserModuleDidNotLoginOut(NBUserModule&, const std::shared_ptr<NBResponse>&) override { ++logoutRefused; }
    void nbUserModuleDidRemoteLogin(NBUserModule&) override { ++remote; }
};

} // namespace

TEST_F(NBModuleTest, MessageIdsStayInTheirRangeAndWrapAround) {
    NBUserModule login;
    EXPECT_EQ(login.getNextMessageId(), 100001u);
    std::uint32_t last = 0;
    // One call came before the loop and 99898 follow, so the last id is 100001 + 99898 = 199899.
    // The next call starts the range again.
    for (int i = 1; i < 99899; ++i) last = login.getNextMessageId();
    EXPECT_EQ(last, 199899u);
    EXPECT_EQ(login.getNextMessageId(), 100001u);

    NBPushModule push;
    // This range holds 99 ids, so reuse comes quickly: the hundredth call returns the first id
    // again.
    for (std::uint32_t want = 600001; want <= 600099; ++want) ASSERT_EQ(push.getNextMessageId(), want);
    EXPECT_EQ(push.getNextMessageId(), 600001u);

    NBSystemNoticeModule notices;
    EXPECT_EQ(notices.getNextMessageId(), 900001u);
    NBAutoBeatModule beats;
    // The beat module numbers nothing and answers 0.
    EXPECT_EQ(beats.getNextMessageId(), 0u);
}

TEST_F(NBModuleTest, TypeTestsFollowTheRanges) {
    struct Case { std::uint16_t type; bool login, push, reconnect; };
    auto login = std::make_shared<NBUserModule>();
    auto push = std::make_shared<NBPushModule>();
    auto reconnect = std::make_shared<NBAutoReconnectModule>();
    // Types 1 and 100 belong to all three modules. Of the others, 1000 to 1999 are login types by
    // the two ends tested, and push takes 6001 but not its neighbour 6002.
    for (auto c : {Case{1, true, true, true}, Case{100, true, true, true}, Case{1000, true, false, false},
                   Case{1999, true, false, false}, Case{6001, false, true, false}, Case{0, false, false, false},
                   Case{6002, false, false, false}}) {
        NBHeader h;
        h.setMessageType(c.type);
        EXPECT_EQ(login->checkIfModulePacket(h), c.login) << c.type;
        EXPECT_EQ(push->checkIfModulePacket(h), c.push) << c.type;
        EXPECT_EQ(reconnect->checkIfModulePacket(h), c.reconnect) << c.type;
    }
}

// Walks through the ways a sent packet stops waiting: acknowledgement, nothing to wait for,
// answer, or time-out after 30 seconds. Time moves by the manual clock, so each limit can be
// approached exactly.
TEST_F(NBModuleTest, ResponsesEndByAnswerOrTimeOut) {
    auto module = std::make_shared<NBSystemNoticeModule>();
    ASSERT_TRUE(module->activate(stream));

    // Level 1 without a block: an entry that the acknowledgement removes.
    auto level1 = NBPacketFactory::systemOfflineMessagePagePacket();
    // The factory presets level 0, which would leave no entry; level 1 is what makes the module
    // wait although no block is given.
    level1->setQosLevel(NBQosLevel1);
    module->sendPacket(level1);
    auto out = written();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(module->pendingResponseCount(), 1);
    auto ack = NBHeader::ackPacket();
    // The acknowledgement is matched by message id alone, so the id is taken from the frame that
    // was really written.
    ack->setMessageId(out[0]->messageId());
    fakeReceive(*fake, ack->streamData());
    kit::test::settle();
    EXPECT_EQ(module->pendingResponseCount(), 0);
    kit::test::advance(31);   // the time-out finds nothing

    // Level 0 without a block: nothing waits; the echo is not an answer.
    auto plain = NBPacketFactory::systemOfflineMessagePagePacket();
    module->sendPacket(plain);
    out = written();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(module->pendingResponseCount(), 0);
    // The type and id would fit an answer, but no entry was made, so the module reports the packet
    // as not handled.
    EXPECT_FALSE(module->didReceivePacket(serverFrame(9006, out[0]->messageId())));

    // Level 2 with a block: the block is never called.
    int level2Calls = 0;
    auto level2 = NBPacketFactory::systemOfflineMessagePagePacket();
    level2->setQosLevel(NBQosLevel2);
    module->sendPacket(level2, [&](const std::shared_ptr<NBPacket>&) { ++level2Calls; });
    out = written();
    // Type 1 with the sent id is delivered and the time-out is then passed. Neither may reach the
    // block at level 2.
    receive(serverFrame(1, out[0]->messageId()));
    kit::test::advance(31);
    EXPECT_EQ(level2Calls, 0);

    // No answer: the block runs once, with null, on the main queue, after 30 s.
    int calls = 0;
    bool gotNull = false;
    bool onMain = false;
    module->sendPacket(NBPacketFactory::systemOfflineMessagePagePacket(), [&](const std::shared_ptr<NBPacket>& p) {
        ++calls;
        gotNull = !p;
        onMain = kit::isMainThread();
    });
    // Called for its settling: the packet has to be sent, and its time-out started, before the
    // clock moves. The returned list is not needed.
    written();
    kit::test::advance(29.9);
    EXPECT_EQ(calls, 0);
    // Total elapsed time is now 29.9 + 0.2 = 30.1 seconds, just past the limit. The later 60
    // seconds check that the block is not called a second time.
    kit::test::advance(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(gotNull);
    EXPECT_TRUE(onMain);
    kit::test::advance(60);
    EXPECT_EQ(calls, 1);

    // An answer: the block gets the packet, and the time-out later does nothing.
    std::shared_ptr<NBPacket> answer;
    int answerCalls = 0;
    module->sendPacket(NBPacketFactory::systemOfflineMessagePagePacket(), [&](const std::shared_ptr<NBPacket>& p) {
        ++answerCalls;
        answer = p;
    });
    out = written();
    receive(serverFrame(9006, out[0]->messageId(), {{"pageNo", 1}}));
    // The block runs on the main queue, so receiving the answer is not enough; the queue has to be
    // drained before the result is looked at.
    kit::test::drainMain();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->messageType(), 9006);
    // Passes the 30-second limit of the answered request. A time-out entry left in place would
    // raise answerCalls to 2.
    kit::test::advance(31);
    EXPECT_EQ(answerCalls, 1);
}

// This stream has been asked to connect but the fake never reports success. Sending then drops the
// packet: nothing is written, no entry waits and the block is not called, not even with null. The
// sender must try again once connected.
TEST_F(NBModuleTest, SendingWhileNotConnectedAsksForAConnection) {
    std::shared_ptr<FakeTransport::Shared> other;
    auto connecting = NBStream::createWithTransport(FakeTransport::make(other));
    ASSERT_TRUE(connecting->connectHost(QStringLiteral("push.test"), 7001));
    auto module = std::make_shared<NBUserModule>();
    module->activate(connecting);
    int calls = 0;
    module->sendPacket(NBPacketFactory::exitLoginPacket(), [&](const std::shared_ptr<NBPacket>&) { ++calls; });
    // Forty seconds outlast the 30-second time-out, so a block that was wrongly registered would
    // have run by now.
    kit::test::advance(40);
    EXPECT_TRUE(fakeTakeWrites(*other).isEmpty());
    // One request comes from connectHost and the second from the attempt to send.
    EXPECT_EQ(other->connectRequests, 2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(module->pendingResponseCount(), 0);
}

// Follows one module through its states: refused login, accepted login, login from elsewhere,
// logout and disconnection. The steps build on each other, so their order matters.
TEST_F(NBModuleTest, LoginSendsTokenAndJidAndReportsTheAnswer) {
    auto listener = std::make_shared<UserListener>();
    auto module = std::make_shared<NBUserModule>();
    module->setNbUserModuleDelegate(listener);
    module->activate(stream);

    // Missing token: nothing goes out, nothing changes.
    module->setUid(42);
    module->setResource(QStringLiteral("r"));
    module->manualLogin();
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(module->state(), NBUserModuleStateNone);

    module->setToken(QStringLiteral("T0K"));
    // An empty device token is left out of the request, as the exact dictionary comparison below
    // shows; a set one appears in the second login.
    module->setDeviceToken(QString(""));
    module->manualLogin();
    auto out = written();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0]->messageType(), 1000);
    EXPECT_EQ(out[0]->messageId(), 100001u);
    EXPECT_EQ(*out[0]->messageDict(), (QVariantMap{{"token", "T0K"}, {"jid", "42/r"}}));
    // The uid was set as the number 42 and reads back as text after login, the form used in the
    // jid "42/r".
    EXPECT_EQ(module->uid(), QVariant(QStringLiteral("42")));
    EXPECT_EQ(module->state(), NBUserModuleStateLogging);

    // The field f decides the outcome: false leads to the failed state and the refusal callback,
    // whatever the message says.
    receive(serverFrame(1000, out[0]->messageId(), {{"f", false}, {"msg", "bad token"}}));
    kit::test::drainMain();
    EXPECT_EQ(module->state(), NBUserModuleStateAuthenticateFailed);
    EXPECT_EQ(listener->refused, 1);
    EXPECT_EQ(listener->authenticated, 0);

    module->setDeviceToken(QStringLiteral("abcd"));
    // A refused login does not block another attempt on the same connection.
    module->login();
    out = written();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0]->messageDict()->value("deviceToken"), QVariant(QStringLiteral("abcd")));
    receive(serverFrame(1000, out[0]->messageId(), {{"f", true}}));
    kit::test::drainMain();
    EXPECT_EQ(module->state(), NBUserModuleStateAuthenticated);
    EXPECT_EQ(listener->authenticated, 1);

    // Logged in elsewhere, at any state, every time.
    receive(serverFrame(1005, 1000001, {}, NBPacketTypeQ));
    // The server starts this one, so it is a question and matches no request. The second arrives
    // while the state is already remote login and must still be reported.
    EXPECT_EQ(module->state(), NBUserModuleStateRemoteLogin);
    receive(serverFrame(1005, 1000002, {}, NBPacketTypeQ));
    EXPECT_EQ(listener->remote, 2);

    module->loginOut();
    out = written();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0]->messageType(), 1002);
    // Logout is identified by its type and id; it carries no body.
    EXPECT_FALSE(out[0]->hasMessage());
    receive(serverFrame(1002, out[0]->messageId(), {{"f", true}}));
    kit::test::drainMain();
    EXPECT_EQ(module->state(), NBUserModuleStateLoggedOut);
    EXPECT_EQ(listener->loggedOut, 1);

    // A drop without an error ends in the disconnected state, replacing the logged-out state
    // reached just before.
    fakeDropped(*fake, std::nullopt);
    kit::test::settle();
    EXPECT_EQ(module->state(), NBUserModuleStateDisconnected);
}

TEST_F(NBModuleTest, BeatsAreAnsweredOnceAndNeverSentUnasked) {
    auto beats = std::make_shared<NBAutoBeatModule>();
    beats->activate(stream);
    fakeReceive(*fake, QByteArray::fromHex("00000004"));
    // The module answers from its stream callback, so the reply shows up as a written beat without
    // any clock movement.
    auto out = written();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0], nullptr);   // one beat

    // Four bytes with another value are passed in directly and earn no reply. The hour that
    // follows would reveal a beat sent on a timer.
    beats->nbStreamDidNotParseData(stream, QByteArray::fromHex("00000005"));
    kit::test::advance(3600);
    EXPECT_TRUE(written().isEmpty());
}

// Checks both sides of each limit: the idle time counted from the last traffic, and the pause
// between closing and reopening.
TEST_F(NBModuleTest, IdleConnectionIsReopenedAfter200Seconds) {
    auto reconnect = NBAutoReconnectModule::make();
    reconnect->setAttemptReconnectTimes(5);
    reconnect->setMaxFreeInterval(200.0);
    reconnect->activate(stream);
    // Activated after the connection: the next connection arms the idle
    // timer; so does traffic.
    fakeReceive(*fake, QByteArray::fromHex("00000004"));
    kit::test::settle();
    kit::test::advance(150);
    fakeReceive(*fake, QByteArray::fromHex("00000004"));   // activity re-arms the timer
    kit::test::settle();
    // Now 349 seconds have passed since the first beat but 199 since the second. A timer that was
    // not re-armed would have closed the connection at 200.
    kit::test::advance(199);
    EXPECT_EQ(fake->disconnectRequests, 0);
    kit::test::advance(1.5);
    EXPECT_EQ(fake->disconnectRequests, 1);
    EXPECT_FALSE(stream->isConnected());
    const int before = fake->connectRequests;
    // After the close the module waits before it connects. These 0.4 seconds are too short for the
    // one-second pause; the next 0.6 complete it.
    kit::test::advance(0.4);
    EXPECT_EQ(fake->connectRequests, before);
    kit::test::advance(0.6);
    EXPECT_EQ(fake->connectRequests, before + 1);
    // Reopening an idle connection takes nothing from the attempts, which are reserved for network
    // changes. It is checked before the new connection is reported, since a success refills them.
    EXPECT_EQ(reconnect->remainingAttempts(), 5u);

    // Connected again: the idle timer runs from the new connection.
    fakeConnected(*fake);
    kit::test::settle();
    // No traffic has arrived since the reconnection, so this second close shows that connecting is
    // enough to start the timer.
    kit::test::advance(200.5);
    EXPECT_EQ(fake->disconnectRequests, 2);
}

namespace {

// Stands in for the reachability monitor: reports what the test says, while
// the module keeps it.
struct FakeMonitor {
    std::function<void(int)> handler;
};
// Holds the monitor weakly so that the module decides its lifetime. Once the module lets go of it,
// reports find nothing and are dropped, as with a monitor that has been stopped.
std::weak_ptr<FakeMonitor> g_monitor;

void reportNetwork(int status) {
    if (auto m = g_monitor.lock()) m->handler(status);
}

// Installs the fake factory for one test and removes it on leaving, also when an assertion ends
// the test early. It must exist before the module is made, because the module is already
// monitoring right after make.
struct FakeMonitorScope {
    FakeMonitorScope() {
        NBAutoReconnectModule::setMonitorFactory([](std::function<void(int)> onStatus) {
            auto m = std::make_shared<FakeMonitor>();
            m->handler = std::move(onStatus);
            g_monitor = m;
            // The module sees an untyped pointer and can do no more than keep or release it. The
            // shared pointer still destroys the FakeMonitor correctly.
            return std::shared_ptr<void>(m);
        });
    }
    ~FakeMonitorScope() { NBAutoReconnectModule::setMonitorFactory(nullptr); }
};

} // namespace

// The numbers count two things apart: remaining attempts, which a network change uses up, and
// connect requests, which show whether anything was started.
TEST_F(NBModuleTest, ReachabilityChangesReconnectALimitedNumberOfTimes) {
    FakeMonitorScope monitors;
    std::shared_ptr<FakeTransport::Shared> net;
    auto connecting = NBStream::createWithTransport(FakeTransport::make(net));
    auto reconnect = NBAutoReconnectModule::make();
    ASSERT_TRUE(reconnect->isMonitoring());
    reconnect->setAttemptReconnectTimes(5);
    reconnect->activate(connecting);
    ASSERT_TRUE(connecting->connectHost(QStringLiteral("push.test"), 7001));

    reportNetwork(2);   // the first report is only stored
    reportNetwork(0);   // not reachable: nothing
    // Two seconds are longer than the pause before a reconnect, so an attempt set off by either
    // report would have appeared.
    kit::test::advance(2);
    EXPECT_EQ(reconnect->remainingAttempts(), 5u);

    // While connecting, each change uses an attempt and starts nothing.
    for (int status : {1, 2, 1, 2, 1}) reportNetwork(status);
    // The stored status was 0, so 1, 2, 1, 2, 1 are five changes and take the five attempts down
    // to 0. The one connect request is the test's own.
    kit::test::advance(2);
    EXPECT_EQ(reconnect->remainingAttempts(), 0u);
    EXPECT_EQ(net->connectRequests, 1);
    // The connect attempt times out: out of attempts, nothing starts.
    fakeDropped(*net, NBError{NBError::kConnectTimeout, QStringLiteral("timed out")});
    kit::test::settle();
    // Going from 1 to 2 is a change between reachable networks, but with no attempts left it
    // starts nothing.
    reportNetwork(2);
    kit::test::advance(2);
    EXPECT_EQ(net->connectRequests, 1);

    // A successful connection refills them; a change between reachable
    // statuses then reconnects: disconnect now, connect a second later.
    ASSERT_TRUE(connecting->connect());
    // The call to connect was the second request. It is the reported success, not the request,
    // that brings the attempts back to 5.
    fakeConnected(*net);
    kit::test::settle();
    EXPECT_EQ(reconnect->remainingAttempts(), 5u);
    reportNetwork(1);
    // The disconnect is immediate and costs one attempt; the third connect request has to wait for
    // the clock.
    kit::test::settle();
    EXPECT_EQ(net->disconnectRequests, 1);
    EXPECT_EQ(reconnect->remainingAttempts(), 4u);
    kit::test::advance(1.1);
    EXPECT_EQ(net->connectRequests, 3);

    // After the server closes the connection, nothing here reconnects.
    fakeConnected(*net);
    kit::test::settle();
    fakeDropped(*net, NBError{7, QStringLiteral("closed by peer")});
    kit::test::settle();
    // Monitoring ends with a close by the server, so the reports below no longer reach the module.
    // The long wait would expose a reconnect that was merely delayed.
    EXPECT_FALSE(reconnect->isMonitoring());
    reportNetwork(1);
    reportNetwork(2);
    kit::test::advance(300);
    EXPECT_EQ(net->connectRequests, 3);
}

TEST_F(NBModuleTest, PushAndNoticeModulesReportWhatTheyReceive) {
    struct PushListener : NBPushModuleDelegate {
        QList<std::shared_ptr<NBPush>> pushes;
        void nbPushModuleDidReceivePush(NBPushModule&, const std::shared_ptr<NBPush>& p) override { pushes.append(p); }
    };
    struct NoticeListener : NBSystemNoticeDelegate {
        // Notice callbacks are registered for a queue of their own, so the lists are filled there
        // while the test reads them; the mutex guards both sides.
        std::mutex m;
        QList<std::shared_ptr<NBRange>> ranges;
        QList<std::shared_ptr<NBList>> pages;
        int notices = 0;
        void nbSystemNoticeMuduleDidReceiveSystemOfflineMessage(NBSystemNoticeModule&, const std::shared_ptr<NBRange>& r) override {
            std::lock_guard l(m);
            ranges.append(r);
        }
        void nbSystemNoticeMuduleDidReceiveSystemOfflineMessageList(NBSystemNoticeModule&, const std::shared_ptr<NBList>& l) override {
            std::lock_guard g(m);
            pages.append(l);
        }
        void nbSystemNoticeMuduleDidReceiveSystemNotice(NBSystemNoticeModule&, const std::shared_ptr<NBResponse>&) override {
            std::lock_guard l(m);
            ++notices;
        }
    };
    auto pushModule = std::make_shared<NBPushModule>();
    auto pushListener = std::make_shared<PushListener>();
    pushModule->setNbPushModuleDelegate(pushListener);
    pushModule->activate(stream);
    auto notices = std::make_shared<NBSystemNoticeModule>();
    auto noticeListener = std::make_shared<NoticeListener>();
    // Passing the queue makes the callbacks run on it and not on the thread that receives the
    // frame.
    notices->addDelegate(noticeListener, &NBQueuePool::queue(QStringLiteral("test.listener")));
    notices->activate(stream);

    // The context arrives as JSON text inside the JSON body, and NBPush has to return it as a
    // dictionary.
    auto push = serverFrame(6001, 1000002,
                            {{"module", "moss_tower_push_surgery_msg"},
                             {"context", R"({"title":"t","message":"m"})"},
                             {"ts", 1},
                             {"date", 1434067200000LL}},
                            NBPacketTypeQ);
    // Level 1 asks for an acknowledgement. The stream sends it with the push's own id; the module
    // and its listener take no part.
    push->setQosLevel(NBQosLevel1);
    receive(push);
    ASSERT_EQ(pushListener->pushes.size(), 1);
    EXPECT_EQ(pushListener->pushes[0]->module, QStringLiteral("moss_tower_push_surgery_msg"));
    EXPECT_EQ(pushListener->pushes[0]->context().toMap().value("title"), QVariant(QStringLiteral("t")));
    EXPECT_EQ(pushListener->pushes[0]->date.toLongLong(), 1434067200000LL);
    // Acknowledged by the stream.
    auto out = written();
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(out[0]->isAck());
    EXPECT_EQ(out[0]->messageId(), 1000002u);

    // A type next to 6001 is not a push, although its body looks like one, so the listener still
    // has a single entry.
    receive(serverFrame(6000, 1000003, {{"module", "x"}}));
    EXPECT_EQ(pushListener->pushes.size(), 1);

    // Three types lead to three callbacks: 9002 is a notice, 9004 a range of offline ids and 9006
    // a page of offline messages.
    receive(serverFrame(9002, 1000004, {{"msg", "hello"}}));
    receive(serverFrame(9004, 1000005, {{"startId", 1}, {"endId", 3}, {"count", 3}}));
    // The two entries carry their json field differently, one as text and one as a dictionary.
    // Both must read back the same way through json().
    const QVariantList items{QVariantMap{{"json", R"({"module":"a"})"}, {"type", 6001}, {"ts", "1"}},
                             QVariantMap{{"json", QVariantMap{{"module", "b"}}}, {"type", 9002}}};
    receive(serverFrame(9006, 1000006, {{"pageNo", 1}, {"pageSize", 20}, {"totalCount", 2}, {"list", items}}));
    // Held to the end of the test, while the lists are read. It is taken after the last receive,
    // since holding it earlier would block the callbacks.
    std::lock_guard lock(noticeListener->m);
    EXPECT_EQ(noticeListener->notices, 1);
    ASSERT_EQ(noticeListener->ranges.size(), 1);
    EXPECT_EQ(noticeListener->ranges[0]->endId.toInt(), 3);
    ASSERT_EQ(noticeListener->pages.size(), 1);
    // The page stores its entries under a general type; itemsOf gives them back as the type they
    // were made with.
    auto page = noticeListener->pages[0]->itemsOf<NBSystemOfflineMessage>();
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(page[0]->type, 6001);
    EXPECT_EQ(page[0]->json().toMap().value("module"), QVariant(QStringLiteral("a")));
    EXPECT_EQ(page[1]->json().toMap().value("module"), QVariant(QStringLiteral("b")));
}

TEST(NBModelTest, FillsFieldsFromDictionaries) {
    NBPubSubMessage message;
    message.content = QStringLiteral("keep");
    // Shows the filling rules together: "id" goes to recordId, a null value leaves the old
    // content, and an unknown key is ignored.
    message.parseWithDictKeys(QVariantMap{{"id", 12}, {"content", kit::null()}, {"nope", 1}, {"ts", 5}, {"f", true}});
    EXPECT_EQ(message.recordId, 12u);
    EXPECT_EQ(message.content, QStringLiteral("keep"));
    EXPECT_EQ(message.ts, 5u);
    EXPECT_TRUE(message.f);
    // Input that is not a dictionary changes nothing, so earlier values stay.
    message.parseWithDictKeys(QVariant(QStringLiteral("not a dictionary")));
    EXPECT_EQ(message.recordId, 12u);

    NBPubSubMessage empty;
    EXPECT_TRUE(empty.NBPubSubMessageBody().isEmpty());

    // Broken JSON text gives an invalid context and not an error; the object is still made, and a
    // context can be set on it later.
    auto push = NBResponse::modelObjectWithDict<NBPush>(QVariantMap{{"context", "{broken"}});
    EXPECT_FALSE(push->context().isValid());
    push->setContext(QVariantMap{{"a", 1}});
    EXPECT_EQ(push->context().toMap().value("a").toInt(), 1);

    struct Case { quint64 pageNo, items, total; std::optional<quint64> next; };
    // With 20 to a page, page 2 ends at record 40. A total of 45 leaves five more and gives page
    // 3; a total of 40 leaves none, and neither does an empty first page.
    for (auto c : {Case{2, 20, 45, 3}, Case{2, 20, 40, std::nullopt}, Case{1, 0, 0, std::nullopt}}) {
        NBList list;
        list.pageNo = c.pageNo;
        list.pageSize = 20;
        list.totalCount = c.total;
        // Just the number of entries matters here, so blank responses are enough.
        for (quint64 i = 0; i < c.items; ++i) list.list.append(std::make_shared<NBResponse>());
        auto next = list.nextPage();
        EXPECT_EQ(next.has_value(), c.next.has_value());
        // The values are compared when both exist; a mismatch in existence has already been
        // recorded above.
        if (next && c.next) {
            EXPECT_EQ(next->pageNo, *c.next);
            EXPECT_EQ(next->pageSize, 20u);
        }
    }

    // A list field of the wrong kind gives an empty list, and the remaining fields are still
    // filled in.
    auto notList = NBList::modelObjectWithDict<NBSystemOfflineMessage>(QVariantMap{{"list", "x"}, {"totalCount", 4}});
    EXPECT_TRUE(notList->list.isEmpty());
    EXPECT_EQ(notList->totalCount, 4u);
}

TEST(NBUtilsTest, JidPartsAndDates) {
    struct Case { QString jid, uid, resource; };
    // The split is at the first slash, so "7/p/q" gives uid "7" and resource "p/q". Without a
    // slash the whole text is the uid; blank text gives neither.
    for (const auto& c : {Case{"7/p", "7", "p"}, Case{"7", "7", QString()}, Case{"  ", QString(), QString()},
                          Case{"7/p/q", "7", "p/q"}}) {
        EXPECT_EQ(NBStrUtils::nbUidFromNbJid(c.jid), c.uid) << c.jid.toStdString();
        EXPECT_EQ(NBStrUtils::nbResourceFromNbJid(c.jid), c.resource) << c.jid.toStdString();
    }
    EXPECT_TRUE(NBStrUtils::isEmpty(QVariant()));
    EXPECT_TRUE(NBStrUtils::isEmpty(kit::null()));
    EXPECT_TRUE(NBStrUtils::isEmpty(QStringLiteral(" \t")));
    EXPECT_TRUE(NBStrUtils::isEmpty(QStringLiteral("\r\n ")));
    EXPECT_FALSE(NBStrUtils::isEmpty(QStringLiteral(" x ")));
    // Removes trailing spaces and tabs but stops at the line feed, so the tab before it and the
    // leading space stay. This differs from isEmpty, which treats line breaks as blank too.
    EXPECT_EQ(NBStrUtils::removeEndSpaceFrom(QStringLiteral(" a \t\n \t")), QStringLiteral(" a \t\n"));

    // Timestamps are in milliseconds but lose their fraction of a second both ways: 1999 becomes
    // second 1, and 2500 comes back as 2000. Neither is rounded up.
    EXPECT_EQ(NBDateUtils::dateFromNBTimestamp(1999).toSecsSinceEpoch(), 1);
    EXPECT_EQ(NBDateUtils::timestampFromDate(QDateTime::fromMSecsSinceEpoch(2500)), 2000u);
}
