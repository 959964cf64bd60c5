// The back-end's report rules, driven in-process: a patient's reports are
// the holding account's alone, lists keep to the last 90 days, the
// card-number query needs the card's own patient name, and a report's pages
// are served with its times filled in.

#include "ClientSign.h"
#include "InProcessSandbox.h"

#include "sandbox/Database.h"
#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

using namespace sandbox;
using testsupport::message;
using testsupport::ok;

namespace {

// Each test starts its own back-end with the seeded accounts, patients and reports. Requests name
// their account one by one, so a test can set the holder's answer beside a stranger's without
// signing in again. Tokens are issued at an account's first request and reused for the rest of the
// test.
class RecordsApi : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        ASSERT_TRUE(box) << error.toStdString();
    }

    // A signed request of account `accountId` (1: 张三 with patients 1001-1006;
    // 3: 李四 with 3001-3003).
    QVariantMap call(const QString& path, const QVariantMap& params, qint64 accountId = 1) {
        if (!tokens.contains(accountId)) tokens.insert(accountId, box->sessions().issueToken(accountId).toUtf8());
        return testsupport::callSigned(*box, path, params, tokens.value(accountId));
    }
    // A GET of the HTTPS port with account `accountId`'s token (0: none).
    HttpResponse get(const QString& path, qint64 accountId = 1) {
        // Account 0 gets no token issued and sends an empty one.
        if (accountId && !tokens.contains(accountId)) tokens.insert(accountId, box->sessions().issueToken(accountId).toUtf8());
        return box->handleHttps(testsupport::getRequest(path, accountId ? tokens.value(accountId) : QByteArray()));
    }
    // Sorted, so the order in which the back-end lists reports does not matter here. Expected
    // lists must be written in the same code-unit order: 尿 (U+5C3F), 肝 (U+809D), 血 (U+8840).
    static QStringList names(const QVariantMap& reply) {
        QStringList out;
        for (const QVariant& item : reply.value(QStringLiteral("items")).toList())
            out.append(item.toMap().value(QStringLiteral("reportName")).toString());
        out.sort();
        return out;
    }
    QVariantMap labList(const QVariantMap& params, qint64 account = 1) {
        return call(QStringLiteral("/report/list.json"), params, account);
    }
    // Works on its own copy of the map, so the caller's stays as it was. A key already there is
    // replaced.
    static QVariantMap with(QVariantMap params, const QString& key, const QVariant& value) {
        params.insert(key, value);
        return params;
    }
    // `id` is a QVariant so that a test can send a number, a text or something that is no id.
    // Card, mobile and name do not follow the id, so patient(999999) differs from patient(1001) in
    // the id alone.
    static QVariantMap patient(const QVariant& id, const QString& card = {}) {
        return {{QStringLiteral("patientId"), id}, {QStringLiteral("cardNo"), card},
                {QStringLiteral("mobile"), QStringLiteral("13800000001")}, {QStringLiteral("name"), QStringLiteral("张三")}};
    }

    std::unique_ptr<Sandbox> box;
    QMap<qint64, QByteArray> tokens;
};

} // namespace

TEST_F(RecordsApi, ListsHoldTheAccountsOwnPatientsReportsOfTheLastNinetyDays) {
    const QVariantMap own = labList(patient(1001, QStringLiteral("H0001")));
    ASSERT_TRUE(ok(own)) << message(own).toStdString();
    // The kidney panel of 120 days ago is outside the window.
    EXPECT_EQ(names(own), (QStringList{QStringLiteral("尿常规"), QStringLiteral("肝功能"), QStringLiteral("血常规"),
                                       QStringLiteral("血脂四项")}));
    EXPECT_EQ(own.value(QStringLiteral("userName")).toString(), QStringLiteral("张三"));
    // The count must agree with the filtered list, not with the patient's reports of any age.
    EXPECT_EQ(own.value(QStringLiteral("recordCount")).toInt(), 4);
    const QVariantMap first = own.value(QStringLiteral("items")).toList().first().toMap();
    // Checks the form alone, as in "2026-12-01 08:30:00", since the times shift with the clock.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(first.value(QStringLiteral("reportTime")).toString())
                    .hasMatch());

    // The id goes as text here and as a number above; both must find the patient.
    const QVariantMap checkup = call(QStringLiteral("/checkupreport/list.json"),
                                     with(patient(QStringLiteral("1001")), QStringLiteral("reportSubType"), QStringLiteral("report_radiate")));
    ASSERT_TRUE(ok(checkup));
    EXPECT_EQ(names(checkup), (QStringList{QStringLiteral("胸部CT平扫"), QStringLiteral("胸部正位片(DR)")}));

    struct Case {
        const char* what;
        QVariantMap params;
        qint64 account;
        const char* refusal;
    };
    // Another account's patient and one that does not exist get the same message, so the answer
    // does not tell them apart. "1001 OR 1=1" begins with an id the account does hold, so it must
    // be refused as a whole and not cut down to its leading number. H0002 is a card account 1 can
    // query, but not the card of patient 1001.
    const Case cases[] = {
        {"another account's patient", patient(1001), 3, "就诊人不存在"},
        {"no such patient", patient(999999), 1, "就诊人不存在"},
        {"a patient id that is no number", patient(QStringLiteral("1001 OR 1=1")), 1, "就诊人不存在"},
        {"another patient's card", patient(1001, QStringLiteral("H0002")), 1, "就诊卡号与就诊人不匹配"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QVariantMap reply = labList(c.params, c.account);
        EXPECT_FALSE(ok(reply));
        EXPECT_EQ(message(reply), QString::fromUtf8(c.refusal));
        // A refusal carries no list at all, not an empty one.
        EXPECT_FALSE(reply.contains(QStringLiteral("items")));
    }
    const QVariantMap unknownKind = call(QStringLiteral("/checkupreport/list.json"),
                                         with(patient(1001), QStringLiteral("reportSubType"), QStringLiteral("x")));
    EXPECT_EQ(message(unknownKind), QStringLiteral("报告类型不存在"));
}

TEST_F(RecordsApi, TheCardQueryFindsTheCardsPatientByName) {
    // Sends no patientId, just card and name, to the same path that labList() uses for a patient's
    // list.
    auto query = [&](const QString& card, const QString& name, qint64 account = 1) {
        return labList({{QStringLiteral("cardNo"), card}, {QStringLiteral("name"), name}}, account);
    };
    const QVariantMap found = query(QStringLiteral("H0002"), QStringLiteral("王芳"));
    ASSERT_TRUE(ok(found));
    EXPECT_EQ(names(found), (QStringList{QStringLiteral("凝血功能"), QStringLiteral("甲状腺功能"), QStringLiteral("血常规")}));
    EXPECT_EQ(message(query(QStringLiteral("H0002"), QStringLiteral("张三"))), QStringLiteral("就诊卡号与姓名不匹配"));
    // Card and name do belong together, as the next line shows by asking for account 3. Account 1
    // gets the message for a wrong name, so the answer does not reveal that the pair exists.
    EXPECT_EQ(message(query(QStringLiteral("H3002"), QStringLiteral("周敏"))), QStringLiteral("就诊卡号与姓名不匹配"));
    EXPECT_TRUE(ok(query(QStringLiteral("H3002"), QStringLiteral("周敏"), 3)));
    // An empty field has a message of its own, different from that of a pair that does not match.
    EXPECT_EQ(message(query(QString(), QStringLiteral("王芳"))), QStringLiteral("请输入就诊卡号"));
    EXPECT_EQ(message(query(QStringLiteral("H0002"), QString())), QStringLiteral("请输入姓名"));
}

TEST_F(RecordsApi, DetailsAreTheHoldersAloneAndPagesComeWithTheirTimes) {
    const QVariantMap list = labList(patient(1001));
    QVariant liver;
    for (const QVariant& item : list.value(QStringLiteral("items")).toList())
        if (item.toMap().value(QStringLiteral("reportName")) == QStringLiteral("肝功能")) liver = item.toMap().value(QStringLiteral("reportId"));
    // The requests below need a real id: without one, the refusals expected for account 3 could
    // pass for the wrong reason.
    ASSERT_TRUE(liver.isValid());
    // Lab reports are numbered.
    EXPECT_EQ(liver.typeId(), QMetaType::LongLong);

    const QVariantMap pictures = call(QStringLiteral("/report/picdetail.json"), {{QStringLiteral("reportId"), liver}});
    ASSERT_TRUE(ok(pictures));
    const QStringList pages = pictures.value(QStringLiteral("fileItemPath")).toString().split(QLatin1Char(','));
    // Splitting an empty text also gives one element, so the count alone proves nothing; the check
    // of the start of the address does.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().startsWith(box->baseUrl() + QStringLiteral("/reportpages/")));
    // The id as text reads the same report; another account has none.
    EXPECT_TRUE(ok(call(QStringLiteral("/report/picdetail.json"), {{QStringLiteral("reportId"), liver.toString()}})));
    EXPECT_EQ(message(call(QStringLiteral("/report/picdetail.json"), {{QStringLiteral("reportId"), liver}}, 3)),
              QStringLiteral("报告单不存在"));
    EXPECT_EQ(message(call(QStringLiteral("/report/textdetail.json"), {{QStringLiteral("reportId"), liver}}, 3)),
              QStringLiteral("报告单不存在"));
    // No request here asks for the report to be marked; opening its details does it.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT mark_read FROM reports WHERE report_id = ?"), {liver}).toInt(), 1);

    // The handler is called in-process and takes a path, so the host part of the address is
    // dropped.
    const HttpResponse page = get(QUrl(pages.first()).path());
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, QByteArray("image/svg+xml"));
    // The page must be served with its time put in; the placeholder must not reach the reader.
    EXPECT_FALSE(page.body.contains("@REPORT_TIME@"));
    EXPECT_TRUE(page.body.contains(box->clock().now().toString(QStringLiteral("yyyy")).toUtf8()));
    // Three paths that must find nothing: a page name never handed out, page 2 of a report that
    // has one page, and a path that climbs out of the pages folder to a data file.
    EXPECT_EQ(get(QStringLiteral("/reportpages/00000000000000000000000000000000-1.svg")).status, 404);
    EXPECT_EQ(get(QUrl(pages.first()).path().replace(QStringLiteral("-1.svg"), QStringLiteral("-2.svg"))).status, 404);
    EXPECT_EQ(get(QStringLiteral("/reportpages/../db/reports.json")).status, 404);

    // Check-up reports: pictures inside "checkupReportPicItem", for a known hospital.
    const QVariantMap ct = call(QStringLiteral("/checkupreport/list.json"),
                                with(patient(1001), QStringLiteral("reportSubType"), QStringLiteral("report_radiate")));
    QVariant ctId;
    for (const QVariant& item : ct.value(QStringLiteral("items")).toList())
        if (item.toMap().value(QStringLiteral("reportName")) == QStringLiteral("胸部CT平扫")) ctId = item.toMap().value(QStringLiteral("reportId"));
    // Check-up ids are text while lab ids are numbers, so code shared by the two must not turn ids
    // into numbers.
    EXPECT_EQ(ctId.typeId(), QMetaType::QString);
    // The same report is found two lines on, once hospitalId is sent, so the missing hospital is
    // what is refused here.
    EXPECT_EQ(message(call(QStringLiteral("/checkupreport/picdetail.json"), {{QStringLiteral("reportId"), ctId}})),
              QStringLiteral("医院不存在"));
    const QVariantMap ctPictures = call(QStringLiteral("/checkupreport/picdetail.json"),
                                        {{QStringLiteral("reportId"), ctId}, {QStringLiteral("hospitalId"), QStringLiteral("1001")}});
    ASSERT_TRUE(ok(ctPictures));
    // Here the paths are nested one level deeper than in the lab reply, again as one text joined
    // by commas. This scan has 31 pages.
    EXPECT_EQ(ctPictures.value(QStringLiteral("checkupReportPicItem")).toMap().value(QStringLiteral("fileItemPath"))
                  .toString().split(QLatin1Char(',')).size(),
              31);
    const QVariantMap text = call(QStringLiteral("/checkupreport/textdetail.json"),
                                  {{QStringLiteral("reportId"), ctId}, {QStringLiteral("hospitalId"), QStringLiteral("1001")}});
    ASSERT_TRUE(ok(text));
    EXPECT_FALSE(text.value(QStringLiteral("titles")).toList().isEmpty());
    EXPECT_FALSE(text.value(QStringLiteral("samplingTime")).toString().isEmpty());
}
