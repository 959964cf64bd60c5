// The extra-slot web page's requests, driven in-process: only an active
// login token names the account, the form is checked, and each account
// sees its own applications with their state.

#include "InProcessSandbox.h"

#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"

#include <QJsonDocument>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace sandbox;

namespace {

// GoogleTest makes a new fixture object for each test, so each one starts its own sandbox in SetUp
// and drops it at the end. The helpers build a request, hand it straight to the sandbox and unpack
// the answer, with no socket between.
class ExtraSlotsApi : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        // A failed start ends the test here, before a helper can use the null box.
        ASSERT_TRUE(box) << error.toStdString();
    }
    // Fills in by hand the fields a parsed request would have. The form is sent for a POST alone;
    // a GET ignores it. An empty token leaves the header out altogether, which is how the tests
    // act as a visitor without a login.
    static HttpRequest request(const QByteArray& method, const QString& path, const QByteArray& token,
                               const QVariantMap& body = {}, const QString& query = {}) {
        HttpRequest r;
        r.method = method;
        r.path = path;
        r.rawPath = path.toUtf8();
        r.query = QUrlQuery(query);
        // The target keeps the query as it was written, while the path fields leave it out.
        r.target = r.rawPath + (query.isEmpty() ? QByteArray() : "?" + query.toUtf8());
        r.version = "HTTP/1.1";
        if (!token.isEmpty()) r.headers.append(qMakePair(QByteArray("authentication"), token));
        if (method == "POST") {
            r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
            r.body = QJsonDocument::fromVariant(body).toJson(QJsonDocument::Compact);
        }
        return r;
    }
    struct Answer {
        int status = 0;
        QVariantMap json;
    };
    Answer send(const HttpRequest& r) {
        const HttpResponse response = box->handleHttps(r);
        // A reply that is not a JSON object becomes an empty map, so a check on one of its fields
        // fails on an empty value instead of crashing.
        return {response.status, kit::json::parse(response.body).value_or(QVariant()).toMap()};
    }
    Answer apply(const QByteArray& token, const QVariantMap& form) {
        return send(request("POST", QStringLiteral("/jiahao/apply"), token, form));
    }
    // The status is dropped here, so a refused request also looks like an empty list. Tests that
    // care about a refusal send the request themselves and check the status.
    QVariantList mine(const QByteArray& token) {
        return send(request("GET", QStringLiteral("/jiahao/mine"), token)).json.value(QStringLiteral("items")).toList();
    }
    // Logs the account in anew on every call. A later call for the same account makes the earlier
    // token useless, so a test must keep using the latest one.
    QByteArray tokenOf(qint64 accountId) { return box->sessions().issueToken(accountId).toUtf8(); }

    std::unique_ptr<Sandbox> box;
};

// The team is a QVariant so that a test can send it as a number or as a string; both 11 and "11"
// are accepted.
QVariantMap form(const QString& expertId, const QString& description, const QVariant& teamId = 11) {
    return {{QStringLiteral("teamId"), teamId}, {QStringLiteral("expertId"), expertId},
            {QStringLiteral("description"), description}};
}

} // namespace

TEST_F(ExtraSlotsApi, TheTeamNamesItsDoctorsAndAnUnknownTeamIsNotFound) {
    // No token is sent: the team's page can be read without a login.
    const Answer team = send(request("GET", QStringLiteral("/jiahao/team"), {}, {}, QStringLiteral("teamId=11")));
    EXPECT_EQ(team.status, 200);
    EXPECT_EQ(team.json.value(QStringLiteral("teamName")).toString(), QStringLiteral("高危妊娠"));
    EXPECT_EQ(team.json.value(QStringLiteral("leadDoctorId")).toString(), QStringLiteral("3001"));
    const QVariantList doctors = team.json.value(QStringLiteral("doctors")).toList();
    ASSERT_FALSE(doctors.isEmpty());
    EXPECT_EQ(doctors.first().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("3001"));
    // An unknown number, an empty value and a number with text after it. The last must not be read
    // as 11, which would find the team. Percent-encoding carries its spaces and equals sign
    // through the query as part of the value.
    for (const char* id : {"99", "", "11 OR 1=1"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(send(request("GET", QStringLiteral("/jiahao/team"), {}, {},
                               QStringLiteral("teamId=") + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(id)))))
                      .status,
                  404);
    }
}

TEST_F(ExtraSlotsApi, OnlyAnActiveTokenAppliesAndTheFormIsChecked) {
    const QByteArray token = tokenOf(1);
    // The first two rows send a good form without a valid login. The others send a valid token and
    // get one field wrong, so the expected message can come from that field alone. The last row
    // has 201 characters, one over the limit of 200.
    const struct {
        QByteArray token;
        QVariantMap form;
        int status;
        const char* error;
    } cases[] = {
        {{}, form("3002", "孕32周"), 401, "请先登录"},
        {"not-a-token", form("3002", "孕32周"), 401, "请先登录"},
        {token, form("3002", "孕32周", 99), 404, "未找到该专家团队"},
        {token, form("3026", "孕32周"), 400, "请选择团队中的专家"},   // of another team
        {token, form("", "孕32周"), 400, "请选择团队中的专家"},
        {token, form("3002", "   "), 400, "请填写病情简述"},
        {token, form("3002", QString(201, QChar(u'字'))), 400, "病情简述不能超过200字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const Answer a = apply(c.token, c.form);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.json.value(QStringLiteral("error")).toString(), QString::fromUtf8(c.error));
    }
    // A body that is not a JSON object is refused as such, whatever it holds.
    for (const QByteArray& body : {QByteArray("[11, \"3002\"]"), QByteArray("\"11\""), QByteArray("11"),
                                   QByteArray("teamId=11"), QByteArray()}) {
        SCOPED_TRACE(body.toStdString());
        HttpRequest r = request("POST", QStringLiteral("/jiahao/apply"), token);
        // Replaces the "{}" that the helper wrote, while the JSON content type stays, so the
        // refusal is about the content. The array and the bare values are valid JSON but not
        // objects; the other two are not JSON at all.
        r.body = body;
        const Answer a = send(r);
        EXPECT_EQ(a.status, 400);
        EXPECT_EQ(a.json.value(QStringLiteral("error")).toString(), QStringLiteral("请求内容必须是 JSON 对象"));
    }
    EXPECT_TRUE(mine(token).isEmpty()) << "nothing refused was stored";
    // Checked by status, since the list helper would show the same empty list for a refusal.
    EXPECT_EQ(send(request("GET", QStringLiteral("/jiahao/mine"), {})).status, 401);

    // Taken: stored trimmed, waiting for the team's answer.
    const Answer taken = apply(token, form("3002", "  孕32周，血糖偏高 ", "11"));
    // The team number went as the string "11" this time, and the description with blanks around
    // it.
    EXPECT_EQ(taken.status, 200);
    EXPECT_EQ(taken.json.value(QStringLiteral("state")).toString(), QStringLiteral("待审核"));
    const QVariantList items = mine(token);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().toMap().value(QStringLiteral("description")).toString(), QStringLiteral("孕32周，血糖偏高"));
    EXPECT_EQ(items.first().toMap().value(QStringLiteral("teamName")).toString(), QStringLiteral("高危妊娠"));
    EXPECT_FALSE(items.first().toMap().value(QStringLiteral("expertName")).toString().isEmpty());
}

TEST_F(ExtraSlotsApi, EachAccountSeesItsOwnApplicationsNewestFirstWithTheirState) {
    const QByteArray first = tokenOf(1);
    const QByteArray other = tokenOf(3);
    ASSERT_EQ(apply(first, form("3001", "第一次申请")).status, 200);
    // Puts a minute between the two applications, so that newest first has one right order.
    box->clock().advance(60);
    const Answer second = apply(first, form("3003", "第二次申请"));
    ASSERT_EQ(second.status, 200);
    ASSERT_EQ(apply(other, form("3002", "另一个账号的申请")).status, 200);

    // The team's answer, through the control port.
    HttpRequest answer = request("POST", QStringLiteral("/ctl/jiahao"), {},
                                 {{QStringLiteral("id"), second.json.value(QStringLiteral("id"))}, {QStringLiteral("state"), 2}});
    // State 2 is the refusal that the account reads back below. It is set on the second
    // application, so the first must keep its waiting state.
    EXPECT_EQ(box->handleControl(answer).status, 200);

    const QVariantList items = mine(first);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toMap().value(QStringLiteral("description")).toString(), QStringLiteral("第二次申请"));
    EXPECT_EQ(items[0].toMap().value(QStringLiteral("state")).toString(), QStringLiteral("未通过"));
    EXPECT_EQ(items[1].toMap().value(QStringLiteral("state")).toString(), QStringLiteral("待审核"));
    const QVariantList others = mine(other);
    // The other account applied last of all, yet its entry shows up here alone and not in the
    // first account's list.
    ASSERT_EQ(others.size(), 1);
    EXPECT_EQ(others[0].toMap().value(QStringLiteral("description")).toString(), QStringLiteral("另一个账号的申请"));

    // A token sent elsewhere by a newer login no longer names the account.
    tokenOf(1);
    // The login just above replaced the first token, so the list that it could read a moment ago
    // is now refused.
    EXPECT_EQ(send(request("GET", QStringLiteral("/jiahao/mine"), first)).status, 401);
}

// Builds up 25 applications over five days on the sandbox clock, checking the daily limit on the
// way, then reads them back in pages of several sizes.
TEST_F(ExtraSlotsApi, AnAccountSendsFiveApplicationsADayAndReadsThemAPageAtATimeNewestFirst) {
    QByteArray token = tokenOf(1);
    QByteArray other = tokenOf(3);
    // Takes the token by reference, so pages read after the loop use the token of the last login
    // and not the first one.
    const auto page = [&](const QString& query) {
        return send(request("GET", QStringLiteral("/jiahao/mine"), token, {}, query)).json;
    };
    // Five days of five applications; the sixth of a day waits for the next.
    int sent = 0;
    for (int day = 0; day < 5; ++day) {
        for (int i = 0; i < 5; ++i) {
            // The text holds the day and the turn, both counted from 0, so the application sent as
            // number n reads day n / 5, turn n % 5. The page checks below rely on this.
            const Answer a = apply(token, form("3002", QStringLiteral("第%1天第%2次").arg(day).arg(i)));
            ASSERT_EQ(a.status, 200) << day << " " << i;
            ++sent;
            box->clock().advance(60);
        }
        const Answer refused = apply(token, form("3002", QStringLiteral("多出的一次")));
        EXPECT_EQ(refused.status, 429);
        EXPECT_EQ(refused.json.value(QStringLiteral("error")).toString(), QStringLiteral("今日加号申请次数已达上限，请明天再试"));
        // Sent while the first account is at its limit, which shows that the count is kept for
        // each account. This is also the one record that the last check finds.
        if (day == 0) {
            EXPECT_EQ(apply(other, form("3002", QStringLiteral("另一个账号"))).status, 200) << "each account its own";
        }
        // A full day on top of the five minutes spent sending, so the next round falls on a new
        // day for the limit.
        box->clock().advance(24 * 3600);
        token = tokenOf(1);   // a day's idle ends a session
    }
    // This account's login has also been idle for days, so it needs a new token before the last
    // check.
    other = tokenOf(3);
    ASSERT_EQ(sent, 25);

    // Twenty a page unless asked otherwise, newest first, with the counts.
    const QVariantMap first = page({});
    EXPECT_EQ(first.value(QStringLiteral("pageNo")).toInt(), 1);
    // 25 records at 20 a page fill one page and leave 5 for the second.
    EXPECT_EQ(first.value(QStringLiteral("pageCount")).toInt(), 2);
    EXPECT_EQ(first.value(QStringLiteral("recordCount")).toInt(), 25);
    const QVariantList items = first.value(QStringLiteral("items")).toList();
    ASSERT_EQ(items.size(), 20);
    // The last one sent, number 24: 24 / 5 is day 4 and 24 % 5 is turn 4.
    EXPECT_EQ(items.first().toMap().value(QStringLiteral("description")).toString(), QStringLiteral("第4天第4次"));
    const QVariantList rest = page(QStringLiteral("pageNo=2")).value(QStringLiteral("items")).toList();
    ASSERT_EQ(rest.size(), 5);
    EXPECT_EQ(rest.last().toMap().value(QStringLiteral("description")).toString(), QStringLiteral("第0天第0次"));
    const QVariantList small = page(QStringLiteral("pageNo=3&pageSize=4")).value(QStringLiteral("items")).toList();
    ASSERT_EQ(small.size(), 4);
    // Two pages of 4 skip the 8 newest, numbers 24 to 17. Page 3 therefore starts at number 16,
    // which is day 3, turn 1.
    EXPECT_EQ(small.first().toMap().value(QStringLiteral("description")).toString(), QStringLiteral("第3天第1次"));
    // Sizes and numbers out of range are clamped; a page past the end is empty.
    EXPECT_EQ(page(QStringLiteral("pageSize=100000")).value(QStringLiteral("items")).toList().size(), 25);
    // Size 0 is raised to 1 and page -3 to page 1, so just the newest record comes back.
    EXPECT_EQ(page(QStringLiteral("pageSize=0&pageNo=-3")).value(QStringLiteral("items")).toList().size(), 1);
    // The largest 64-bit number: multiplying it by the page size would overflow, yet the answer
    // must still be an empty page and not a wrapped-round one.
    EXPECT_TRUE(page(QStringLiteral("pageNo=9223372036854775807")).value(QStringLiteral("items")).toList().isEmpty());
    EXPECT_EQ(send(request("GET", QStringLiteral("/jiahao/mine"), other)).json.value(QStringLiteral("recordCount")).toInt(), 1);
}
