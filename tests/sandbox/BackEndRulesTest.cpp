// What keeps each account's records to itself and the back-end's storage and
// guesses bounded, driven in-process: patient ids never used twice, records
// read only by the account they were made for, orders keeping their patient as
// ordered, report pages behind the holder's session, patients to be confirmed
// read only after their code, verified profile fields fixed, feedback uploads
// owned and used once, and the per-client and per-number limits.

#include "ClientSign.h"
#include "InProcessSandbox.h"

#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"
#include "kit/testing/ImageTesting.h"

#include <QImage>
#include <QJsonDocument>
#include <QUrl>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace sandbox;
using testsupport::message;
using testsupport::ok;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own box and an
// empty token cache and may delete patients, spend limits or move the clock. The helpers hand
// their requests to handleHttps or callSigned and give back the parsed reply; get() keeps the raw
// response.
class BackEndRules : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on to
        // dereference a null box.
        ASSERT_TRUE(box) << error.toStdString();
    }

    // The account's live token (accounts: 1 张三, 3 李四, 4 without patients).
    QByteArray tokenOf(qint64 account) {
        // A token is issued on first use and then reused, so all calls of one account in a test
        // share one session. A test that expires an account's token has to take it out of this map
        // first, or later calls would go on sending a token it no longer means to use. Account 0
        // must not come here; the callers turn it into an empty token themselves.
        if (!tokens.contains(account)) tokens.insert(account, box->sessions().issueToken(account).toUtf8());
        return tokens.value(account);
    }
    QVariantMap send(const HttpRequest& request) { return testsupport::replyOf(box->handleHttps(request)); }
    // A signed request of `account` (0: signed out) with a JSON body.
    QVariantMap call(const QString& path, const QVariantMap& params, qint64 account) {
        // The conditional hands over an empty token for account 0, which is how the tests send a
        // request with nobody signed in.
        return testsupport::callSigned(*box, path, params, account ? tokenOf(account) : QByteArray());
    }
    // The same with the body's bytes as given.
    QVariantMap callRaw(const QString& path, const QByteArray& body, qint64 account) {
        // Needed where a QVariantMap could not carry the input faithfully, such as broken UTF-8, a
        // lone surrogate written as an escape, or a number in an exact spelling.
        return send(testsupport::signedPost(path, body, account ? tokenOf(account) : QByteArray()));
    }
    // Gives back the whole response, not a parsed reply, because the page tests compare the HTTP
    // status and search the raw body.
    HttpResponse get(const QString& path, const QByteArray& token = {}) {
        return box->handleHttps(testsupport::getRequest(path, token));
    }
    // A picture uploaded as the feedback page sends it; `account` 0 signed out.
    QVariantMap upload(const QByteArray& data, qint64 account) {
        return send(testsupport::uploadRequest(data, account ? tokenOf(account) : QByteArray()));
    }
    static QString addressOf(const QVariantMap& uploaded) {
        // A refused upload has no entry to read, so each lookup falls back to an empty value and
        // the address comes out empty. Tests that go on to use the address assert first that it is
        // not empty.
        const QVariantMap file = uploaded.value(QStringLiteral("data")).toList().value(0).toMap();
        return file.value(QStringLiteral("fileHostUrl")).toString() + file.value(QStringLiteral("filePath")).toString();
    }
    QVariantMap feedback(const QStringList& pictures, qint64 account) {
        // The opinion and the e-mail are fixed and acceptable, so a refusal seen through this
        // helper comes from the pictures or from the hourly count.
        return call(QStringLiteral("/common/feedback/submit.json"),
                    {{QStringLiteral("content"), QStringLiteral("挂号页面很好用")},
                     {QStringLiteral("email"), QStringLiteral("user@example.test")},
                     {QStringLiteral("feedbackPic"), QVariant(pictures)}},
                    account);
    }
    static QByteArray png(int width, int height, QRgb colour = 0xff336699) {
        // Giving another colour makes a picture with other bytes at the same size, so a test can
        // send many different uploads.
        return kit::test::pngOf(width, height, QColor::fromRgba(colour), QImage::Format_RGB32);
    }
    // Reads the code from the box's own record of sent messages, which stands in for the phone
    // that would receive it.
    QString smsCode(const QString& target, const QString& type) { return box->sms().last(target, type); }
    // The id of 张三's (1001) lab report 肝功能, which has drawn pages.
    QVariant liverPanel() {
        // Asked as account 1, whose patient 1001 is; the id is looked up by the report's name, so
        // the tests need not know it.
        const QVariantMap list = call(QStringLiteral("/report/list.json"), {{QStringLiteral("patientId"), 1001}}, 1);
        for (const QVariant& item : list.value(QStringLiteral("items")).toList())
            if (item.toMap().value(QStringLiteral("reportName")) == QStringLiteral("肝功能")) return item.toMap().value(QStringLiteral("reportId"));
        // An invalid QVariant means the report was not in the list. The callers assert isValid()
        // before they use it, since otherwise the page tests would fail later for an unclear
        // reason.
        return {};
    }
    // The path of the report's first page in a new answer for 张三's account.
    QString firstPageOf(const QVariant& report) {
        // Each call asks for the pages anew, and with that makes a new link on the back-end; the
        // tests on expiry and on the hundred newest links count on this side effect.
        const QVariantMap pictures = call(QStringLiteral("/report/picdetail.json"), {{QStringLiteral("reportId"), report}}, 1);
        // fileItemPath holds the page addresses joined by commas. The first is taken and cut down
        // to its path, since get() wants no host. A refused answer gives an empty path.
        return QUrl(pictures.value(QStringLiteral("fileItemPath")).toString().split(QLatin1Char(',')).value(0)).path();
    }

    // Owned by the fixture, so the box ends with the test that started it.
    std::unique_ptr<Sandbox> box;
    QMap<qint64, QByteArray> tokens;
};

} // namespace

// The test first puts account 4 in the best position to reach a deleted patient's records, with a
// new patient and the old card number, then asks for each kind of record by both the new and the
// old ids. Last it checks that the former owner still has the order.
TEST_F(BackEndRules, ADeletedPatientsIdGoesToNoOneAndItsRecordsAndOrdersStayWithItsAccount) {
    // 李四 (account 3) cancels 周敏's paid order and deletes 3003, then 周敏 (3002).
    ASSERT_TRUE(ok(call(QStringLiteral("/order/cancelorder/cancel.json"), {{QStringLiteral("orderNo"), QStringLiteral("20261201000013")}}, 3)));
    // Both 3003 and 3002 are removed before anything is added. If ids were given out as the
    // highest one left plus one, and nothing higher were left, the next patient would become 3002
    // and inherit whatever still points at that id.
    ASSERT_TRUE(ok(call(QStringLiteral("/patient/delete.json"), {{QStringLiteral("id"), 3003}}, 3)));
    ASSERT_TRUE(ok(call(QStringLiteral("/patient/delete.json"), {{QStringLiteral("id"), 3002}}, 3)));

    // Account 4 adds a patient and binds the card 周敏 held.
    const QVariantMap added = call(QStringLiteral("/patient/add.json"),
                                   {{QStringLiteral("name"), QStringLiteral("陈红")}, {QStringLiteral("cardNo"), QStringLiteral("110105198003120016")},
                                    {QStringLiteral("mobile"), QStringLiteral("13712345678")}, {QStringLiteral("sex"), 2},
                                    {QStringLiteral("birthday"), QStringLiteral("1980-03-12")}},
                                   4);
    ASSERT_TRUE(ok(added)) << message(added).toStdString();
    // Every case below that goes by the new patient uses this id, so a failed addition has to stop
    // the test above; otherwise the id would be 0 and the empty lists would prove nothing.
    const qint64 newId = added.value(QStringLiteral("patientId")).toLongLong();
    EXPECT_GT(newId, 3003) << "a deleted patient's id went to a new patient";
    ASSERT_TRUE(ok(call(QStringLiteral("/card/add.json"),
                        {{QStringLiteral("patientId"), newId}, {QStringLiteral("medicalCard"), QStringLiteral("H3002")},
                         {QStringLiteral("cardType"), QStringLiteral("1")}},
                        4)));

    // Nothing of 周敏's, of any record kind, reaches account 4.
    const QStringList hers = {QStringLiteral("周敏"), QStringLiteral("510107198810092135"), QStringLiteral("13922220002"),
                              QStringLiteral("甲状腺功能"), QStringLiteral("妇科彩超"), QStringLiteral("宫颈液基"),
                              QStringLiteral("甲状腺结节射频消融术"), QStringLiteral("内分泌科")};
    // Shared by several cases and left unchanged by them, as the lambda below takes its map by
    // value and adds the extra key to the copy.
    const QVariantMap byNewId{{QStringLiteral("patientId"), newId}};
    auto with = [](QVariantMap m, const QString& key, const QVariant& value) {
        m.insert(key, value);
        return m;
    };
    // Eight cases go by the new patient or its card and must succeed with empty lists, for account
    // 4 may ask about its own patient. The other eight name the old patient, report, surgery or
    // order ids and must be refused outright.
    const struct {
        const char* what;
        QString path;
        QVariantMap params;
        bool answered;   // true: answered with nothing of hers; false: refused
    } cases[] = {
        {"lab list of the new patient", QStringLiteral("/report/list.json"), byNewId, true},
        {"lab list by the card and the new name", QStringLiteral("/report/list.json"),
         {{QStringLiteral("cardNo"), QStringLiteral("H3002")}, {QStringLiteral("name"), QStringLiteral("陈红")}}, true},
        {"ultrasound list", QStringLiteral("/checkupreport/list.json"),
         with(byNewId, QStringLiteral("reportSubType"), QStringLiteral("report_b")), true},
        {"pathology list", QStringLiteral("/checkupreport/list.json"),
         with(byNewId, QStringLiteral("reportSubType"), QStringLiteral("report_pathology")), true},
        {"queue by patient and card", QStringLiteral("/wait/list.json"), with(byNewId, QStringLiteral("cardNo"), QStringLiteral("H3002")), true},
        {"queue by card alone", QStringLiteral("/wait/list.json"), {{QStringLiteral("cardNo"), QStringLiteral("H3002")}}, true},
        {"surgeries by patient and card", QStringLiteral("/surgery/list.json"),
         with(byNewId, QStringLiteral("cardNo"), QStringLiteral("H3002")), true},
        {"prescriptions", QStringLiteral("/recipe/getbydossierid.json"), byNewId, true},
        {"lab list of her id", QStringLiteral("/report/list.json"), {{QStringLiteral("patientId"), 3002}}, false},
        {"her lab report's pages", QStringLiteral("/report/picdetail.json"), {{QStringLiteral("reportId"), 260320}}, false},
        {"her lab report's text", QStringLiteral("/report/textdetail.json"), {{QStringLiteral("reportId"), 260320}}, false},
        {"her ultrasound's pages", QStringLiteral("/checkupreport/picdetail.json"),
         {{QStringLiteral("reportId"), QStringLiteral("US2026235")}, {QStringLiteral("hospitalId"), QStringLiteral("1001")}}, false},
        {"her ultrasound's text", QStringLiteral("/checkupreport/textdetail.json"),
         {{QStringLiteral("reportId"), QStringLiteral("US2026235")}, {QStringLiteral("hospitalId"), QStringLiteral("1001")}}, false},
        {"her surgery's deletion", QStringLiteral("/surgery/delete.json"), {{QStringLiteral("surgeryId"), 8301}}, false},
        {"her patient record", QStringLiteral("/patient/getpatientbyid.json"), {{QStringLiteral("id"), 3002}}, false},
        {"her old order", QStringLiteral("/order/orderinfo/detail.json"), {{QStringLiteral("orderNo"), QStringLiteral("20261201000013")}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is sent as account 4, the new holder of the card. The last argument matters:
        // under account 3 some of the same ids could rightly be answered.
        const QVariantMap reply = call(c.path, c.params, 4);
        EXPECT_EQ(ok(reply), c.answered) << message(reply).toStdString();
        if (c.answered) {
            EXPECT_TRUE(reply.value(QStringLiteral("items")).toList().isEmpty());
        }
        // The whole reply is searched as text, so one of her details is found in whatever field it
        // turns up, including a refusal's message.
        const QString text = QString::fromUtf8(kit::json::serialize(reply));
        for (const QString& mark : hers) EXPECT_FALSE(text.contains(mark)) << mark.toStdString();
    }
    // A refused deletion could still have removed the row, and the reply alone would not show it,
    // so the table itself is asked.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM surgeries WHERE surgery_id = 8301")).toInt(), 1);

    // 李四's cancelled order still names 周敏 as she was when it was made.
    for (const char* path : {"/order/orderinfo/detail.json", "/order/orderinfo/list.json"}) {
        SCOPED_TRACE(path);
        QVariantMap order = call(QString::fromLatin1(path), {{QStringLiteral("orderNo"), QStringLiteral("20261201000013")}}, 3);
        ASSERT_TRUE(ok(order));
        // The detail reply is the order itself, while the list reply keeps its orders under items.
        // The matching one is lifted out so that both go through the same checks. The loop runs
        // over its own copy of the list, so replacing order inside it is fine. If nothing matches,
        // order stays the list reply and the orderNo check below fails.
        if (order.contains(QStringLiteral("items"))) {
            for (const QVariant& item : order.value(QStringLiteral("items")).toList())
                if (item.toMap().value(QStringLiteral("orderNo")) == QStringLiteral("20261201000013")) order = item.toMap();
        }
        EXPECT_EQ(order.value(QStringLiteral("orderNo")).toString(), QStringLiteral("20261201000013"));
        EXPECT_EQ(order.value(QStringLiteral("name")).toString(), QStringLiteral("周敏"));
        EXPECT_EQ(order.value(QStringLiteral("cardNo")).toString(), QStringLiteral("510107198810092135"));
        EXPECT_EQ(order.value(QStringLiteral("mobile")).toString(), QStringLiteral("13922220002"));
    }
}

// The rule is that an order holds a copy of the patient's details from the time it was made. If
// the list joined the current patient row instead, the new mobile 13700000000 would show up in old
// orders.
TEST_F(BackEndRules, AnOrderKeepsItsPatientAsOrderedWhenThePatientChanges) {
    // 王芳 (1002) changes her mobile; her orders keep the one they were made with.
    ASSERT_TRUE(ok(call(QStringLiteral("/patient/update.json"),
                        {{QStringLiteral("id"), 1002}, {QStringLiteral("mobile"), QStringLiteral("13700000000")}}, 1)));
    // A page size of 50 is asked for so that the patient's orders are not cut off by a short first
    // page.
    const QVariantMap list = call(QStringLiteral("/order/orderinfo/list.json"), {{QStringLiteral("pageSize"), 50}}, 1);
    int hers = 0;
    for (const QVariant& item : list.value(QStringLiteral("items")).toList()) {
        const QVariantMap order = item.toMap();
        if (order.value(QStringLiteral("patientId")) != QStringLiteral("1002")) continue;
        ++hers;
        EXPECT_EQ(order.value(QStringLiteral("mobile")).toString(), QStringLiteral("13911110002"));
        EXPECT_EQ(order.value(QStringLiteral("name")).toString(), QStringLiteral("王芳"));
    }
    // Without this count the test would pass on a list with no order of patient 1002, as the
    // checks in the loop would not have run at all.
    EXPECT_GT(hers, 0);
}

TEST_F(BackEndRules, ReportPagesOpenOnlyWithTheHoldersSessionUnderAddressesOfOneAnswer) {
    const QVariant liver = liverPanel();
    ASSERT_TRUE(liver.isValid());
    auto pageOf = [&] { return firstPageOf(liver); };
    // This address is made under the token the holder has now. The same address is tried below
    // with other tokens, so the cases differ only in who asks.
    const QString page = pageOf();
    ASSERT_TRUE(page.startsWith(QStringLiteral("/reportpages/")));

    const QByteArray stale = box->sessions().issueToken(1).toUtf8();
    // With the cached token gone, tokenOf(1) in the table issues a fresh one, while stale is
    // expired by hand. The holder's case thus opens the page with a session begun after the
    // address was made, which shows that the address belongs to the account and not to one token.
    tokens.remove(1);
    box->sessions().setState(QString::fromUtf8(stale), Sessions::State::Expired);
    const struct {
        const char* who;
        QByteArray token;
        int status;
    } cases[] = {
        {"nobody signed in", {}, 403},
        {"another account", tokenOf(3), 403},
        {"an unknown token", "0123456789abcdef", 403},
        {"the holder's expired token", stale, 403},
        {"the holder", tokenOf(1), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const HttpResponse got = get(page, c.token);
        EXPECT_EQ(got.status, c.status);
        // This works both ways: the name must be in the page for the holder and in none of the
        // refusals, so a 403 that still carried the page would fail.
        EXPECT_EQ(got.body.contains("张三"), c.status == 200);
    }

    // The seed's own page keys open nothing; each answer has its own address,
    // which ends with its time.
    const QString key = box->db().scalar(QStringLiteral("SELECT page_key FROM reports WHERE report_id = ?"), {liver}).toString();
    // An empty key is contained in every string, so the next check would fail and say nothing
    // about the address.
    ASSERT_FALSE(key.isEmpty());
    EXPECT_FALSE(page.contains(key));
    // Asked with the holder's valid session, so the 404 can come only from the address and not
    // from who is asking.
    EXPECT_EQ(get(QStringLiteral("/reportpages/%1-1.svg").arg(key), tokenOf(1)).status, 404);
    const QString second = pageOf();
    EXPECT_NE(second, page);
    // 31 minutes are 1860 seconds, longer than an address lives. The token outlives the step: with
    // the same session the old address gives 404 and one from a new answer gives 200, so it is the
    // address that ran out.
    box->clock().advance(31 * 60);
    EXPECT_EQ(get(page, tokenOf(1)).status, 404);
    EXPECT_EQ(get(pageOf(), tokenOf(1)).status, 200);
}

TEST_F(BackEndRules, APatientToBeConfirmedIsReadOnlyAfterItsCodeWasConfirmedForTheAccount) {
    // 张小明 (1003) is to be confirmed, by the code sent to 13911110003.
    const QString mobile = QStringLiteral("13911110003");
    // Collects the messages of four different record paths. Comparing the whole list with four
    // copies of one refusal demands that every path applies the rule, and a failure shows which
    // one does not.
    auto refusals = [&](qint64 account) {
        QStringList out;
        for (const auto& [path, params] :
             {std::pair{QStringLiteral("/report/list.json"), QVariantMap{{QStringLiteral("patientId"), 1003}}},
              std::pair{QStringLiteral("/checkupreport/list.json"),
                        QVariantMap{{QStringLiteral("patientId"), 1003}, {QStringLiteral("reportSubType"), QStringLiteral("report_b")}}},
              std::pair{QStringLiteral("/wait/list.json"), QVariantMap{{QStringLiteral("patientId"), 1003}}},
              std::pair{QStringLiteral("/recipe/getbydossierid.json"), QVariantMap{{QStringLiteral("patientId"), 1003}}}})
            out << message(call(path, params, account));
        return out;
    };
    const QStringList unconfirmed(4, QStringLiteral("请先验证就诊人的手机号"));
    EXPECT_EQ(refusals(1), unconfirmed);

    // A code confirmed signed out confirms nothing.
    ASSERT_TRUE(ok(call(QStringLiteral("/common/checkcode/getcode.json"), {{QStringLiteral("mobile"), mobile}}, 0)));
    ASSERT_TRUE(ok(call(QStringLiteral("/common/checkcode/verify.json"),
                        {{QStringLiteral("mobile"), mobile}, {QStringLiteral("checkCode"), smsCode(mobile, QStringLiteral(""))}}, 0)));
    // The code was right and was accepted, but with no account behind the request there is nothing
    // to attach the confirmation to, so account 1 stands where it did.
    EXPECT_EQ(refusals(1), unconfirmed);

    // Confirmed by the account, its records are read.
    box->clock().advance(61);
    ASSERT_TRUE(ok(call(QStringLiteral("/common/checkcode/getcode.json"), {{QStringLiteral("mobile"), mobile}}, 1)));
    ASSERT_TRUE(ok(call(QStringLiteral("/common/checkcode/verify.json"),
                        {{QStringLiteral("mobile"), mobile}, {QStringLiteral("checkCode"), smsCode(mobile, QStringLiteral(""))}}, 1)));
    const QVariantMap reports = call(QStringLiteral("/report/list.json"), {{QStringLiteral("patientId"), 1003}}, 1);
    ASSERT_TRUE(ok(reports)) << message(reports).toStdString();
    ASSERT_FALSE(reports.value(QStringLiteral("items")).toList().isEmpty());
    // The report id is kept while it may be read, so that the same report can be asked for by its
    // id once the patient's number has changed.
    const QVariant reportId = reports.value(QStringLiteral("items")).toList().first().toMap().value(QStringLiteral("reportId"));
    EXPECT_TRUE(ok(call(QStringLiteral("/report/textdetail.json"), {{QStringLiteral("reportId"), reportId}}, 1)));

    // The confirmation is for the number it was sent to.
    ASSERT_TRUE(ok(call(QStringLiteral("/patient/update.json"),
                        {{QStringLiteral("id"), 1003}, {QStringLiteral("mobile"), QStringLiteral("13911119999")}}, 1)));
    EXPECT_EQ(refusals(1), unconfirmed);
    // A report id learned earlier opens nothing either. The check has to be made on the way from
    // the report to its patient and not only where lists are asked for by patientId.
    EXPECT_EQ(message(call(QStringLiteral("/report/textdetail.json"), {{QStringLiteral("reportId"), reportId}}, 1)),
              QStringLiteral("请先验证就诊人的手机号"));
}

// If a waiting patient's number could be edited, an account could put in a number it controls,
// confirm that one, and read the records without the patient's phone. The test walks that path and
// then the permitted one.
TEST_F(BackEndRules, APatientWaitingForItsConfirmationKeepsItsMobileAndOnlyItsOwnNumberConfirmsIt) {
    // 张小明 (1003) waits for the code sent to 13911110003; the account's own
    // number is 13800000001.
    const QString own = QStringLiteral("13800000001");
    const QString patients = QStringLiteral("/patient/update.json");
    const QString refusal = QStringLiteral("该就诊人的手机号尚未验证，不能修改");
    // Gives the message alone, so an unconfirmed patient shows by its refusal text. Where success
    // is expected, the tests below ask the path again through ok().
    auto reports = [&] { return message(call(QStringLiteral("/report/list.json"), {{QStringLiteral("patientId"), 1003}}, 1)); };
    auto mobileOnRecord = [&] {
        return box->db().scalar(QStringLiteral("SELECT mobile FROM patients WHERE id = 1003")).toString();
    };
    // Asks for a code and confirms it as account 1. The clock moves first because the number may
    // have had a code less than a minute ago, and a refused request would leave an old code to be
    // read.
    auto confirmWith = [&](const QString& mobile) {
        box->clock().advance(61);
        EXPECT_TRUE(ok(call(QStringLiteral("/common/checkcode/getcode.json"), {{QStringLiteral("mobile"), mobile}}, 1)));
        EXPECT_TRUE(ok(call(QStringLiteral("/common/checkcode/verify.json"),
                            {{QStringLiteral("mobile"), mobile}, {QStringLiteral("checkCode"), smsCode(mobile, QStringLiteral(""))}}, 1)));
    };
    ASSERT_EQ(reports(), QStringLiteral("请先验证就诊人的手机号"));

    // The account moves the patient's number to its own: refused, and the
    // code its own number gets confirms nothing of the patient.
    EXPECT_EQ(message(call(patients, {{QStringLiteral("id"), QStringLiteral("1003")}, {QStringLiteral("mobile"), own}}, 1)), refusal);
    // The id and the mobile come as numbers here and as strings in the line above. Both must meet
    // the same refusal, so the comparison with the number on record may not depend on the JSON
    // type.
    EXPECT_EQ(message(call(patients, {{QStringLiteral("id"), 1003}, {QStringLiteral("mobile"), 13911119999LL}}, 1)), refusal);
    // Read from the table and not through the API, which shows that the refused edits left no
    // trace.
    EXPECT_EQ(mobileOnRecord(), QStringLiteral("13911110003"));
    confirmWith(own);
    EXPECT_EQ(reports(), QStringLiteral("请先验证就诊人的手机号"));
    // The number on record sent back with another change is no change.
    EXPECT_TRUE(ok(call(patients, {{QStringLiteral("id"), 1003}, {QStringLiteral("mobile"), QStringLiteral("13911110003")},
                                   {QStringLiteral("sex"), 1}},
                        1)));

    // Confirmed by the number on record, it may change; the new number then
    // waits for its own confirmation and stays until it has it.
    confirmWith(QStringLiteral("13911110003"));
    // The confirmation is asserted before the next step, because the change of number is allowed
    // on the strength of it.
    ASSERT_TRUE(ok(call(QStringLiteral("/report/list.json"), {{QStringLiteral("patientId"), 1003}}, 1)));
    ASSERT_TRUE(ok(call(patients, {{QStringLiteral("id"), 1003}, {QStringLiteral("mobile"), QStringLiteral("13911118888")}}, 1)));
    EXPECT_EQ(reports(), QStringLiteral("请先验证就诊人的手机号"));
    // The new number is now the one waiting, so the patient is locked again under 13911118888,
    // exactly as it was under its first number.
    EXPECT_EQ(message(call(patients, {{QStringLiteral("id"), 1003}, {QStringLiteral("mobile"), own}}, 1)), refusal);
    EXPECT_EQ(mobileOnRecord(), QStringLiteral("13911118888"));
    confirmWith(QStringLiteral("13911118888"));
    EXPECT_TRUE(ok(call(QStringLiteral("/report/list.json"), {{QStringLiteral("patientId"), 1003}}, 1)));
}

// Two accounts show the two sides of one request: for a verified account name and number are
// fixed, for one not yet verified the same fields carry out the verification.
TEST_F(BackEndRules, AVerifiedRealNameAndIdNumberAreNotChangedByAProfileEdit) {
    const QString path = QStringLiteral("/user/profile/updateinfo.json");
    // 张三 (account 1) is verified; the profile page sends name and number back unchanged.
    const QVariantMap other{{QStringLiteral("name"), QStringLiteral("李明")}, {QStringLiteral("identityNo"), QStringLiteral("110105198003120016")}};
    EXPECT_EQ(message(call(path, other, 1)), QStringLiteral("已实名认证，姓名和身份证号码不能修改"));
    // The name is the right one, but the number is left out, and that counts as a change. A client
    // has to send both back unchanged, as the accepted request below does.
    EXPECT_EQ(message(call(path, {{QStringLiteral("name"), QStringLiteral("张三")}}, 1)), QStringLiteral("已实名认证，姓名和身份证号码不能修改"));
    EXPECT_TRUE(ok(call(path,
                        {{QStringLiteral("name"), QStringLiteral("张三")}, {QStringLiteral("identityNo"), QStringLiteral("110101199003071234")},
                         {QStringLiteral("sex"), 2}, {QStringLiteral("healthCard"), QStringLiteral("H0009")}},
                        1)));
    const QVariantMap profile = call(QStringLiteral("/user/profile/getinfo.json"), {{QStringLiteral("showRealNameVerify"), 1}}, 1);
    // These two also show that the refused edits above wrote nothing, while sex and healthCard
    // prove that the rest of the accepted request went in.
    EXPECT_EQ(profile.value(QStringLiteral("userName")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(profile.value(QStringLiteral("identityCard")).toString(), QStringLiteral("110101199003071234"));
    EXPECT_EQ(profile.value(QStringLiteral("sex")).toInt(), 2);
    EXPECT_EQ(profile.value(QStringLiteral("healthCard")).toString(), QStringLiteral("H0009"));

    // An account not verified yet is verified by the same request, with a
    // number that can be someone's.
    EXPECT_EQ(message(call(path, {{QStringLiteral("name"), QStringLiteral("李明")}, {QStringLiteral("identityNo"), QStringLiteral("110101209001011233")}}, 4)),
              QStringLiteral("身份证号码不正确"));
    // The number refused just above has a correct check digit: its weighted sum is 119, the
    // remainder by 11 is 9, and that calls for a 3. Its birth date, however, reads 20900101, so a
    // checksum test alone would have let it through. The number in this request passes on both
    // counts.
    ASSERT_TRUE(ok(call(path, other, 4)));
    const QVariantMap verified = call(QStringLiteral("/user/profile/getinfo.json"), {{QStringLiteral("showRealNameVerify"), 1}}, 4);
    EXPECT_EQ(verified.value(QStringLiteral("isRealNameVerify")).toInt(), 1);
    EXPECT_EQ(verified.value(QStringLiteral("userName")).toString(), QStringLiteral("李明"));
}

TEST_F(BackEndRules, FeedbackPicturesAreTheUploadersOwnUsedOnceAndBounded) {
    const QString path = QStringLiteral("/common/feedback/submit.json");
    // What is not a picture of the app's size is not kept.
    for (const auto& [what, data] : {std::pair{"text", QByteArray("not a picture at all")},
                                     std::pair{"a picture wider than the app sends", png(961, 10)},
                                     std::pair{"a PNG header over other bytes", png(10, 10).left(40) + QByteArray(2000, 'x')}}) {
        // The three inputs fail at different depths: no picture at all, one pixel over the limit
        // of 960, and a valid start with broken content. The 40 bytes kept of the PNG cover its
        // 8-byte signature and the 25-byte header chunk, so type and size look right and only
        // decoding the rest shows that it is no picture.
        SCOPED_TRACE(what);
        const QVariantMap refused = upload(data, 0);
        EXPECT_FALSE(ok(refused));
        EXPECT_EQ(message(refused), QStringLiteral("请上传960×960以内的PNG或JPEG图片"));
    }
    EXPECT_EQ(box->uploads().count(), 0);

    // Signed out: one picture named nine times is refused; named once it goes in, once.
    const QByteArray picture = png(960, 720);
    const QString mine = addressOf(upload(picture, 0));
    ASSERT_FALSE(mine.isEmpty());
    // The refusal of nine copies does not use the picture up, because the next line submits the
    // same address and succeeds.
    EXPECT_EQ(message(feedback(QStringList(9, mine), 0)), QStringLiteral("同一张图片只能提交一次"));
    ASSERT_TRUE(ok(feedback({mine}, 0)));
    // A submitted picture leaves the uploads, so its address is then answered like one that was
    // never given out.
    EXPECT_EQ(message(feedback({mine}, 0)), QStringLiteral("图片不存在，请重新上传"));
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM feedback_pictures")).toInt(), 1);
    // The sum over the table equals one upload's size, so the picture was stored once and byte for
    // byte as long as it was sent.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT SUM(bytes) FROM feedback_pictures")).toLongLong(), picture.size());
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT width || 'x' || height FROM feedback_pictures")).toString(),
              QStringLiteral("960x720"));

    // A signed-in upload is its account's: no one else names it, and signed-out
    // uploads up to the device's hourly limit leave it in place.
    const QString his = addressOf(upload(png(20, 20, 0xffaa0000), 1));
    ASSERT_FALSE(his.isEmpty());
    // Both get the text for a missing picture, so the answer does not tell an outsider that the
    // address exists for someone else.
    EXPECT_EQ(message(feedback({his}, 0)), QStringLiteral("图片不存在，请重新上传"));
    EXPECT_EQ(message(feedback({his}, 3)), QStringLiteral("图片不存在，请重新上传"));
    int accepted = 1;   // the device's first upload above
    QVariantMap last;
    // Forty tries are more than the limit leaves, so the loop ends at a refusal. The count started
    // at 1 and 29 more go in, which makes 30. Neither the three refused files at the top nor
    // account 1's upload took a place in it.
    for (int i = 0; i < 40; ++i) {
        last = upload(png(8, 8, 0xff000000 + i), 0);
        if (!ok(last)) break;
        ++accepted;
    }
    EXPECT_EQ(accepted, 30);
    EXPECT_EQ(message(last), QStringLiteral("上传过于频繁，请一小时后再试"));
    // The 1 is account 1's waiting picture; the rest belong to the signed-out owner, who may hold
    // at most kMaxFilesPerOwner files however many were accepted.
    EXPECT_LE(box->uploads().count(), 1 + UploadStore::kMaxFilesPerOwner);
    // Asserted after the flood of signed-out uploads: clearing room for one owner must not take
    // another owner's file.
    EXPECT_TRUE(ok(feedback({his}, 1)));

    // Feedback itself: five an hour per client.
    for (int i = 2; i <= 5; ++i) EXPECT_TRUE(ok(feedback({}, 0))) << i;
    // One signed-out submission went in near the top and four in the loop, which makes five, so
    // this is the sixth. The attempts refused for their pictures were not counted, or the loop
    // would have stopped short.
    EXPECT_EQ(message(feedback({}, 0)), QStringLiteral("反馈提交过于频繁，请一小时后再试"));
    EXPECT_TRUE(ok(feedback({}, 3))) << "another client has its own count";
    // One second more than an hour, which frees both the feedback count and the upload count
    // checked below.
    box->clock().advance(3601);
    EXPECT_TRUE(ok(feedback({}, 0)));
    EXPECT_TRUE(ok(upload(png(8, 8), 0)));
}

TEST_F(BackEndRules, FeedbackTextsAreBoundedAsTheFormBoundsThemAndTheOpinionIsText) {
    const QString path = QStringLiteral("/common/feedback/submit.json");
    // A real upload is needed for two purposes: its address is the starting point for the overlong
    // one, and it is submitted for real at the end.
    const QString picture = addressOf(upload(png(8, 8), 0));
    ASSERT_FALSE(picture.isEmpty());
    const QVariantMap form{{QStringLiteral("content"), QStringLiteral("挂号页面很好用")},
                           {QStringLiteral("email"), QStringLiteral("user@example.test")},
                           {QStringLiteral("mobile"), QStringLiteral("13800000001")}};
    // Changes one field of an otherwise acceptable form, so each refusal can be laid to that
    // field.
    auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap params = form;
        params.insert(key, value);
        return params;
    };
    // Puts 200 letters in front of the last slash. The address still ends in the name of a real
    // upload, so a lookup that looked at the file name alone would find the picture and accept it.
    const QString longPicture = picture.left(picture.lastIndexOf(u'/')) + QString(200, u'x') + picture.mid(picture.lastIndexOf(u'/'));
    // The lengths sit just over the bounds. The domain part with its @ has 13 characters, so 38
    // letters make 51, while 37 below make 50. The opinion is counted in characters and not in
    // bytes: 200 of these signs take 600 bytes in UTF-8 and are accepted. The mobile of 1 MiB must
    // get the ordinary message, not an error from further down.
    const struct {
        const char* what;
        QVariantMap params;
        QString refusal;
    } refused[] = {
        {"a mobile of 51 characters", with(QStringLiteral("mobile"), QString(51, u'1')), QStringLiteral("手机号码不能超过50字")},
        {"a mobile of 1 MiB", with(QStringLiteral("mobile"), QString(1 << 20, u'1')), QStringLiteral("手机号码不能超过50字")},
        {"an opinion of 201 characters", with(QStringLiteral("content"), QString(201, u'好')), QStringLiteral("意见反馈不能超过200字")},
        {"an e-mail of 51 characters", with(QStringLiteral("email"), QString(38, u'a') + QStringLiteral("@example.test")),
         QStringLiteral("请正确输入邮箱")},
        {"a numeric opinion", with(QStringLiteral("content"), 12345), QStringLiteral("请输入意见反馈")},
        {"an opinion as a list", with(QStringLiteral("content"), QVariantList{QStringLiteral("好")}), QStringLiteral("请输入意见反馈")},
        {"a picture's address grown long", with(QStringLiteral("feedbackPic"), QStringList{longPicture}),
         QStringLiteral("图片不存在，请重新上传")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const QVariantMap reply = call(path, c.params, 0);
        EXPECT_FALSE(ok(reply));
        EXPECT_EQ(message(reply), c.refusal);
    }
    // Nothing was stored, not even cut to length, for any of the refused forms.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM feedback")).toInt(), 0);

    // What the form sends at its bounds goes in.
    QVariantMap full = with(QStringLiteral("mobile"), QString(50, u'1'));
    full.insert(QStringLiteral("content"), QString(200, u'好'));
    full.insert(QStringLiteral("email"), QString(37, u'a') + QStringLiteral("@example.test"));
    full.insert(QStringLiteral("feedbackPic"), QStringList{picture});
    // The seven refusals before this came from the same signed-out client and did not use up its
    // five submissions an hour. They also left the picture in place, as this request names it.
    const QVariantMap taken = call(path, full, 0);
    EXPECT_TRUE(ok(taken)) << message(taken).toStdString();
    EXPECT_TRUE(ok(call(path, with(QStringLiteral("mobile"), QString()), 0))) << "the mobile may be left out";
    // The value kept is the full 50 characters, so the longest accepted mobile is not shortened on
    // its way into the table.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT MAX(length(mobile)) FROM feedback")).toInt(), 50);
}

TEST_F(BackEndRules, CodesAreSentOnlyOfTheKindsTheAppAsksForAndOneNumberWaitsAMinuteWhateverTheKind) {
    const QString getCode = QStringLiteral("/common/checkcode/getcode.json");
    const QString mobile = QStringLiteral("13800000001");
    // The kind has to match as it was sent. "01" would turn into 1 if it were read as a number,
    // and 1.5 would be rounded, so a back-end that converted first and compared afterwards would
    // let these through.
    for (const QVariant& kind : {QVariant(QStringLiteral("4")), QVariant(QStringLiteral("x")), QVariant(QString(40, u'9')),
                                 QVariant(QStringLiteral("\0")), QVariant(QStringLiteral("01")), QVariant(QStringLiteral("1 ")),
                                 QVariant(0), QVariant(4), QVariant(1.5)}) {
        SCOPED_TRACE(kind.toString().toStdString());
        const QVariantMap reply = call(getCode, {{QStringLiteral("mobile"), mobile}, {QStringLiteral("type"), kind}}, 0);
        EXPECT_FALSE(ok(reply));
        EXPECT_EQ(message(reply), QStringLiteral("验证码类型不正确"));
    }
    // Counts the stored codes because a reply could refuse and still have sent one.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM sms_codes")).toInt(), 0) << "nothing was sent";

    // One code a minute to a number, of whatever kind, the order codes to a
    // patient's number included; another number has its own minute.
    ASSERT_TRUE(ok(call(getCode, {{QStringLiteral("mobile"), mobile}, {QStringLiteral("type"), 2}}, 0)));
    // The first code was asked for signed out and these are asked for by account 1, so the wait
    // belongs to the number and not to the client. The invalid QVariant stands for a request
    // without any type.
    for (const QVariant& kind : {QVariant(3), QVariant(QStringLiteral("2")), QVariant()}) {
        SCOPED_TRACE(kind.toString().toStdString());
        QVariantMap params{{QStringLiteral("mobile"), mobile}};
        if (kind.isValid()) params.insert(QStringLiteral("type"), kind);
        const QVariantMap reply = call(getCode, params, 1);
        // The flag is compared as well as the text; the order path below gives the same flag for
        // the same wait.
        EXPECT_EQ(reply.value(QStringLiteral("flag")).toString(), QStringLiteral("2"));
        EXPECT_EQ(message(reply), QStringLiteral("验证码发送过于频繁，请稍后再试"));
    }
    // Picks a session from the seed by its conditions instead of a fixed id. It lies on a later
    // day and has places left, so that the request is not refused for the session's sake.
    const QVariantMap session =
        box->db().row(QStringLiteral("SELECT s.shift_case_id, c.hospital_id FROM schedules s JOIN departments p ON p.dept_id = s.dept_id"
                                     " JOIN campuses c ON c.hospital_flag = p.campus"
                                     " WHERE s.status = 4 AND s.order_num > 0 AND s.day_offset > 0 ORDER BY s.shift_case_id"));
    // The order path takes the hospital id and the session id as one text with an underscore
    // between them.
    const QString extend = session.value(QStringLiteral("hospital_id")).toString() + u'_' + session.value(QStringLiteral("shift_case_id")).toString();
    const QVariantMap order = call(QStringLiteral("/order/ordermsg/getcheckcode.json"),
                                   {{QStringLiteral("patientId"), 1001}, {QStringLiteral("extend"), extend}}, 1);
    EXPECT_EQ(order.value(QStringLiteral("flag")).toString(), QStringLiteral("2")) << message(order).toStdString();
    // Sent within the same minute to another number, which must not be held up by the first one's
    // wait.
    EXPECT_TRUE(ok(call(getCode, {{QStringLiteral("mobile"), QStringLiteral("13911110003")}}, 1)));
    box->clock().advance(61);
    EXPECT_TRUE(ok(call(getCode, {{QStringLiteral("mobile"), mobile}, {QStringLiteral("type"), 3}}, 1)));
    // The code of kind 3 sent just above began a new minute for the number, so the clock has to
    // move again before the order code can go.
    box->clock().advance(61);
    const QVariantMap orderLater = call(QStringLiteral("/order/ordermsg/getcheckcode.json"),
                                        {{QStringLiteral("patientId"), 1001}, {QStringLiteral("extend"), extend}}, 1);
    // The very request refused above now succeeds. Its parameters were therefore right, and the
    // first refusal came from the wait.
    EXPECT_TRUE(ok(orderLater)) << message(orderLater).toStdString();
}

TEST_F(BackEndRules, ReportLinksAreLookedUpByIndexAndEachAccountKeepsItsNewestHundred) {
    // Every lookup of the links goes through an index, never a scan of the table.
    for (const char* lookup : {"DELETE FROM report_links WHERE expires_at <= 1",
                               "SELECT * FROM report_links WHERE link = 'x' AND expires_at > 1",
                               "SELECT rowid FROM report_links WHERE account_id = 1 ORDER BY rowid DESC LIMIT 1 OFFSET 100"}) {
        SCOPED_TRACE(lookup);
        QStringList plan;
        // EXPLAIN QUERY PLAN makes SQLite describe the statement without running it, so the DELETE
        // removes nothing here. The third lookup skips an account's 100 newest links and finds the
        // next older one, where trimming has to begin.
        for (const QVariant& step : box->db().rows(QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(lookup)))
            plan << step.toMap().value(QStringLiteral("detail")).toString();
        // An empty plan would contain no scan either and would pass the next check without proving
        // anything.
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_FALSE(plan.join(u'\n').contains(QStringLiteral("SCAN report_links"))) << plan.join(u'\n').toStdString();
    }

    const QVariant liver = liverPanel();
    ASSERT_TRUE(liver.isValid());
    auto pageOf = [&] { return firstPageOf(liver); };
    const QString oldest = pageOf();
    const QString second = pageOf();
    // With the two above, these 98 answers make 100. The count below is 100 as well, so one answer
    // takes one row, and listing the reports took none.
    for (int i = 0; i < 98; ++i) pageOf();
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM report_links WHERE account_id = 1")).toInt(), 100);
    EXPECT_EQ(get(oldest, tokenOf(1)).status, 200) << "a hundred live links are kept";
    // The 101st link. The count stays at 100, so the newest pushes out the oldest instead of being
    // refused.
    const QString newest = pageOf();
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM report_links WHERE account_id = 1")).toInt(), 100);
    EXPECT_EQ(get(oldest, tokenOf(1)).status, 404) << "the oldest went";
    // The second oldest still opens, which shows that exactly one link was dropped and not a whole
    // batch.
    EXPECT_EQ(get(second, tokenOf(1)).status, 200);
    EXPECT_EQ(get(newest, tokenOf(1)).status, 200);
}

TEST_F(BackEndRules, WrongOldPasswordsLockLikeFailedSignInsAndSmsCodesAreCappedPerNumberAndDay) {
    const QString path = QStringLiteral("/user/account/modifypassword.json");
    // Both passwords travel encrypted, as the back-end expects them. The new one is the same in
    // each call, so the old password is the only thing that varies.
    auto change = [&](const QByteArray& old) {
        return call(path, {{QStringLiteral("oldPwd"), QString::fromLatin1(testsupport::encryptForBackend(old))},
                           {QStringLiteral("newPwd"), QString::fromLatin1(testsupport::encryptForBackend("abc12345"))}},
                    3);
    };
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(message(change("wrong" + QByteArray::number(i))), QStringLiteral("原密码错误")) << i;
    // The fifth wrong password already gets the lock's message, so four plain refusals are the
    // most a client sees.
    EXPECT_EQ(message(change("wrong5")), QStringLiteral("原密码错误次数过多，请15分钟后再试"));
    EXPECT_EQ(message(change("123456")), QStringLiteral("原密码错误次数过多，请15分钟后再试")) << "the right one waits too";
    // The failures came through the password change, yet signing in is closed too. Both ways count
    // against one account, or a guesser could go on at the other door.
    EXPECT_EQ(message(call(QStringLiteral("/user/account/login.json"),
                           {{QStringLiteral("loginId"), QStringLiteral("13800000003")},
                            {QStringLiteral("password"), QStringLiteral("E1DB6F0379E148A24BE84916D1457BD0")}},
                           0)),
              QStringLiteral("登录失败次数过多，请15分钟后再试"));
    // 901 seconds, one more than the 15 minutes of the lock.
    box->clock().advance(15 * 60 + 1);
    // That 123456 is still the old password shows that the right try made during the lock was
    // refused in fact and not only in words. The session also outlived the lock.
    EXPECT_TRUE(ok(change("123456")));

    // Codes to one number, of any kind, ten a day.
    const QString mobile = QStringLiteral("13800000001");
    int sent = 0;
    QVariantMap reply;
    for (int i = 0; i < 12; ++i) {
        // Each try comes after the minute's wait, so only the daily limit can end the loop. The
        // kinds alternate between 3 and 2; a limit kept for each kind would let all 12 through.
        box->clock().advance(61);
        reply = call(QStringLiteral("/common/checkcode/getcode.json"),
                     {{QStringLiteral("mobile"), mobile}, {QStringLiteral("type"), i % 2 ? 2 : 3}}, 0);
        if (!ok(reply)) break;
        ++sent;
    }
    // The loop stops at the first refusal, so this is the number of codes sent before it, and the
    // message below confirms that the day's limit was the reason.
    EXPECT_EQ(sent, SmsCodes::kDailyCodes);
    EXPECT_EQ(message(reply), QStringLiteral("该手机号今日获取验证码次数已达上限，请明天再试"));
    // A whole day after the last try, which puts the earlier codes outside the count.
    box->clock().advance(24 * 3600);
    EXPECT_TRUE(ok(call(QStringLiteral("/common/checkcode/getcode.json"),
                        {{QStringLiteral("mobile"), mobile}, {QStringLiteral("type"), 2}}, 0)));
}

TEST_F(BackEndRules, InputsOutOfShapeAreRefusedWithAMessage) {
    const QString profile = QStringLiteral("/user/profile/updateinfo.json");
    const struct {
        const char* what;
        QString path;
        QByteArray body;
        QString refusal;
    } cases[] = {
        {"health card as a list", profile, R"({"healthCard":["H1"]})", QStringLiteral("健康卡号不正确")},
        {"health card as an object", profile, R"({"healthCard":{"no":"H1"}})", QStringLiteral("健康卡号不正确")},
        {"health card of a blank", profile, R"({"healthCard":" "})", QStringLiteral("健康卡号不正确")},
        {"health card with U+FFFF", profile, "{\"healthCard\":\"H1\xEF\xBF\xBF\"}", QStringLiteral("健康卡号不正确")},
        {"sex 1.5", profile, R"({"sex":1.5})", QStringLiteral("性别不正确")},
        {"sex true", profile, R"({"sex":true})", QStringLiteral("性别不正确")},
        {"sex \"1 \"", profile, R"({"sex":"1 "})", QStringLiteral("性别不正确")},
        {"a patient's sex true", QStringLiteral("/patient/add.json"),
         R"({"name":"陈红","cardNo":"110105198003120016","mobile":"13712345678","sex":true,"birthday":"1980-03-12"})",
         QStringLiteral("性别不正确")},
        {"a patient's sex \"2 \"", QStringLiteral("/patient/update.json"), R"({"id":3002,"sex":"2 "})", QStringLiteral("性别不正确")},
        {"a card with U+FFFF", QStringLiteral("/card/add.json"), R"({"patientId":3001,"medicalCard":"Z\uffff1","cardType":"1"})",
         QStringLiteral("就诊卡号不正确")},
        {"a card with half a surrogate pair", QStringLiteral("/card/add.json"),
         R"({"patientId":3001,"medicalCard":"Z\ud8001","cardType":"1"})", QStringLiteral("就诊卡号不正确")},
        {"a card type with a lone low surrogate", QStringLiteral("/card/add.json"),
         R"({"patientId":3001,"medicalCard":"Z1","cardType":"\udc00"})", QStringLiteral("就诊卡类型不正确")},
        {"a card in bytes that are not UTF-8", QStringLiteral("/card/add.json"),
         "{\"patientId\":3001,\"medicalCard\":\"Z\xC0\xAF" "1\",\"cardType\":\"1\"}", QStringLiteral("请求内容必须是 UTF-8 编码的 JSON")},
        {"checking a card with U+FFFF", QStringLiteral("/card/verify.json"), R"({"patientId":3001,"cardNo":"H3001\uffff"})",
         QStringLiteral("就诊卡号不正确")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QVariantMap reply = callRaw(c.path, c.body, 3);
        EXPECT_FALSE(ok(reply));
        // The text names the field at fault, so a case refused for some other reason, such as a
        // missing value, fails here.
        EXPECT_EQ(message(reply), c.refusal);
    }
    // No refused card left a row behind, whichever part of it was out of shape.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM cards WHERE patient_id = 3001")).toInt(), 0);
    const QVariantMap after = call(QStringLiteral("/user/profile/getinfo.json"), {}, 3);
    // Neither 1.5 nor true was turned into a number and stored, and the health card is still
    // absent and not an empty text.
    EXPECT_EQ(after.value(QStringLiteral("sex")).toInt(), 1);
    EXPECT_FALSE(after.contains(QStringLiteral("healthCard")));
    // The forms the app sends still go in; an empty card clears it.
    EXPECT_TRUE(ok(callRaw(profile, R"({"sex":"2","healthCard":" H7 "})", 3)));
    // Blanks around a card number are trimmed, so " H7 " is kept as H7, while a card of one blank
    // was refused above. For sex the text "2" is accepted and "2 " is not.
    EXPECT_EQ(call(QStringLiteral("/user/profile/getinfo.json"), {}, 3).value(QStringLiteral("healthCard")).toString(), QStringLiteral("H7"));
    EXPECT_TRUE(ok(callRaw(profile, R"({"sex":1,"healthCard":""})", 3)));

    // The order list's page far past the end is empty, not the first page again.
    const QVariantMap far = call(QStringLiteral("/order/orderinfo/list.json"),
                                 {{QStringLiteral("pageNo"), std::numeric_limits<qint64>::max()}, {QStringLiteral("pageSize"), 10}}, 1);
    // The page number is the largest 64-bit value. Multiplying the pages before it by 10 would
    // wrap round to -20, and SQLite takes a negative OFFSET as 0, which would bring back the first
    // page. The request must still succeed, so the number has to be bounded and not refused.
    ASSERT_TRUE(ok(far)) << message(far).toStdString();
    EXPECT_TRUE(far.value(QStringLiteral("items")).toList().isEmpty());
    // The total is still reported, so the list is empty because of the page asked for and not
    // because the account has no orders.
    EXPECT_GT(far.value(QStringLiteral("recordCount")).toInt(), 0);
}
