// The task convention: data rules, kept operations, the gate.

#include "CoreFixture.h"

#include "net/CheckCodeTask.h"
#include "net/GetProfileTask.h"
#include "net/LoginTask.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"
#include "net/VerifyCodeTask.h"
#include "net/VersionInfo.h"
#include "net/VersionInfoTask.h"
#include "session/Profile.h"

#include "kit/testing/Testing.h"

using namespace coretest;

namespace {

// A task that keeps its operation, as the list and detail tasks do.
class KeepingTask : public net::TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override {
        TaskBase::startTaskWithParams(params, completion);
        // The first function sends the request and returns its operation. It captures params by
        // reference, so run has to call it before this method returns; the second function runs
        // later and therefore holds its own copy of the completion.
        run([&](Reply reply) {
                return net::VantoroHttpClient::shareClient().POST("/schedule/list.json", params, std::move(reply));
            },
            true, [completion](const net::ResultPtr& result, const QVariant& response) {
                // The result is passed on in every case, so the caller can read why a request
                // failed. The response goes along only when code and flag are both zero, otherwise
                // an invalid QVariant takes its place.
                completion(result, codeAndFlagZero(result) ? response : QVariant());
            });
    }
};

class TaskBaseTest : public CoreFixture {
protected:
    // Starts a task and returns the record its completion fills in. The record is shared because
    // the answer arrives after this method has returned.
    CallPtr start(net::TaskBase& task, const QVariantMap& params = {}) {
        auto call = std::make_shared<Call>();
        task.startTaskWithParams(params, recorder(call));
        return call;
    }
};

} // namespace

TEST_F(TaskBaseTest, CodeOnlyAndCodeAndFlagTasksJudgeTheSameReplyApart) {
    // Code 0 with flag 1 is the reply on which the rules differ: a task that looks at the code
    // alone accepts it, one that looks at both refuses it.
    stub->handler = [](const StubRequest&) { return json(R"({"code":0,"flag":1,"items":[1]})"); };
    net::VerifyCodeTask codeOnly;
    auto c1 = std::make_shared<Call>();
    codeOnly.verifyCodeTaskWithParams({{"mobile", "13800000000"}}, recorder(c1));
    net::LoginTask codeAndFlag;
    CallPtr c2 = start(codeAndFlag);
    net::CheckCodeTask untested;
    CallPtr c3 = start(untested);
    ASSERT_TRUE(wait(c1) && wait(c2) && wait(c3));
    EXPECT_TRUE(c1->response.isValid());
    EXPECT_FALSE(c2->response.isValid());
    // The refused reply still delivers its result, so the flag behind the refusal can be read.
    EXPECT_EQ(c2->result->flagValue(), 1);
    // This task passes the response on without judging the flag.
    EXPECT_TRUE(c3->response.isValid());

    // Paths and clients.
    net::VerifyCodeTask order;
    auto c4 = std::make_shared<Call>();
    order.orderCheckCodeTaskWithParams({{"patientId", 5}, {"extend", "x"}}, recorder(c4));
    auto c5 = std::make_shared<Call>();
    order.GetCodeTaskWithParams({{"mobile", "1"}}, recorder(c5));
    ASSERT_TRUE(wait(c4) && wait(c5));
    QStringList targets;
    for (const StubRequest& r : stub->requests) targets << QString::fromLatin1(r.target);
    EXPECT_TRUE(targets.contains("/order/ordermsg/getcheckcode.json"));
    // Five requests were made. One went to the order path and one to the login, so the other
    // three, from c1, c3 and c5, share this path.
    EXPECT_EQ(targets.count("/common/checkcode/getcode.json"), 3);
    EXPECT_TRUE(targets.contains("/user/account/login.json"));
}

TEST_F(TaskBaseTest, ProfileAndVersionRecordsAreBuiltFromTheWholeReply) {
    // The codes are text in one reply and numbers in the other, and both must read as zero. The
    // fields sit beside the code at the top level, so the records are built from the reply as a
    // whole.
    stub->handler = [](const StubRequest& r) {
        if (r.path() == "/user/profile/getinfo.json")
            return json(R"({"code":"0","flag":"0","mobile":"13800000000","sex":2,"isModMobile":"1",)"
                        R"("gmtCreated":"2025-01-02 03:04:05","email":null,"isRealNameVerify":1})");
        return json(R"({"code":0,"versionName":"2.1","lowestVersion":"2.0","downUrl":"https://dl.test/a","desc":null})");
    };
    net::GetProfileTask profileTask;
    CallPtr p = start(profileTask, {{"showRealNameVerify", 1}});
    net::VersionInfoTask versionTask;
    CallPtr v = start(versionTask);
    ASSERT_TRUE(wait(p) && wait(v));
    // The two requests run side by side: find the profile request by its path.
    QByteArray profileBody;
    for (const StubRequest& r : stub->requests)
        if (r.path() == "/user/profile/getinfo.json") profileBody = r.body;
    EXPECT_EQ(profileBody, QByteArray(R"({"showRealNameVerify":1})"));
    auto profile = kit::unwrap<session::Profile>(p->response);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->mobile, QString("13800000000"));
    EXPECT_EQ(profile->sex.toInt(), 2);
    // The record's creatTime is filled from the reply's gmtCreated, so the two names cannot be
    // matched by spelling.
    EXPECT_EQ(profile->creatTime, QString("2025-01-02 03:04:05"));
    // A JSON null becomes a null text, not the word "null".
    EXPECT_TRUE(profile->email.isNull());
    auto info = kit::unwrap<net::VersionInfo>(v->response);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->lowestVersion, QString("2.0"));
    EXPECT_TRUE(info->desc.isNull());
}

TEST_F(TaskBaseTest, ARestartedKeepingTaskCancelsItsPreviousRequestFirst) {
    stub->handler = [](const StubRequest& r) {
        // The body is {"n":1}, so the character at index 5 is the number. Echoing it shows which
        // request a reply belongs to.
        StubReply reply = json(R"({"code":0,"flag":0,"n":)" + r.body.mid(5, 1) + "}");
        // The first request's reply is held back, which keeps that request open until the second
        // start cancels it.
        reply.hold = r.body.contains("\"n\":1");
        return reply;
    };
    KeepingTask task;
    CallPtr first = start(task, {{"n", 1}});
    // The first request must have reached the stub, or there would be nothing under way to cancel.
    ASSERT_TRUE(waitRequests(1));
    ASSERT_TRUE(task.currentOperation());
    CallPtr second = start(task, {{"n", 2}});
    ASSERT_TRUE(wait(first));
    // -9999 is the code a cancelled request reports; its completion is still called, without a
    // response.
    EXPECT_EQ(first->result->codeValue(), -9999);
    EXPECT_FALSE(first->response.isValid());
    // The cancelled request has to answer before the new one does, so the caller sees the two in
    // order.
    EXPECT_FALSE(second->done());
    // The late -9999 leaves the new request kept.
    EXPECT_TRUE(task.currentOperation());
    ASSERT_TRUE(wait(second));
    EXPECT_EQ(second->result->codeValue(), 0);
    EXPECT_EQ(second->response.toMap().value("n").toInt(), 2);
    // The operation is let go once its answer is in.
    EXPECT_FALSE(task.currentOperation());
    stub->release();
    // A condition that is never true merely lets events run for 100 ms, time enough for the
    // released reply to do harm if it still could.
    kit::test::waitUntil([] { return false; }, 100);
    // The old request answered once, by its cancellation, and the late reply adds no second call.
    EXPECT_EQ(first->calls, 1);
}

TEST_F(TaskBaseTest, GatedTasksNeverAnswer) {
    // The two clients each have a gate of their own. Both are closed before a task starts, so it
    // does not matter which client a task uses.
    net::VantoroHttpClientNew::shareClient().setAppVersionTooLow(true);
    KeepingTask keeping;
    net::VersionInfoTask version;
    net::VantoroHttpClient::shareClient().setAppVersionTooLow(true);
    CallPtr a = start(keeping);
    CallPtr b = start(version);
    // A gated start leaves no operation behind, so nothing would wait for an answer that does not
    // come.
    EXPECT_FALSE(keeping.currentOperation());
    kit::test::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(a->done());
    EXPECT_FALSE(b->done());
    EXPECT_TRUE(stub->requests.isEmpty());
}
