// The patient-and-card check: the preselected patient and card, the page
// each title leads to, a patient held from elsewhere, refused checks.

#include "PatientsFixture.h"

#include "patients/VerifyNameAndCarNoViewController.h"

using namespace patientstest;

namespace {
const QString kList = QStringLiteral("/patient/list.json");
const QString kVerify = QStringLiteral("/card/verify.json");
// Text shown in the empty card field. The tests pass it to waitForField, type, field and fieldText
// to say which field they mean.
const QString kCardField = QStringLiteral("请输入就诊卡号");

// Builds one entry for a replaced list reply. Identity card and mobile are the same for each
// entry, so tests may tell patients apart by id, name and the default mark only.
QVariantMap patientItem(const char* id, const char* name, bool isDefault) {
    return {{QStringLiteral("id"), QString::fromUtf8(id)},
            {QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("cardNo"), QStringLiteral("110101197502140476")},
            {QStringLiteral("mobile"), QStringLiteral("13800000003")},
            {QStringLiteral("isDefault"), isDefault}};
}
} // namespace

// The tests share one path: sign in, put the order manager into a known state, openCheck, then tap
// 确定 and look at the request counts, the last body sent and the page on top. Requests are counted
// over a whole test, so loops compare against a count taken earlier or look at the latest body.
class CardCheckTest : public PatientsTest {
protected:
    // Returns once the patient list is answered, because the preselected patient depends on that
    // list. The count is read after open, so the request made by this opening is included. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    void openCheck(const QString& title, const QString& next) {
        open(QStringLiteral("S300111"),
             {{QStringLiteral("fromPageName"), title}, {QStringLiteral("nextPageId"), next}});
        ASSERT_TRUE(waitForAnswer(kList, sent(kList)));
    }
    // Asked for again at each use instead of being kept in a variable, since the loops leave the
    // page and open it anew.
    VerifyNameAndCarNoViewController* page() const { return screenAs<VerifyNameAndCarNoViewController>(); }
};

TEST_F(CardCheckTest, EachTitleShowsItsHintAndOpensItsPageWithTheIds) {
    struct Case {
        QString title;
        QString next;
        bool hint;
        bool link;
        QString shot;
    };
    // The three titles cover neither, link only and hint only, so a page that mixed up the two
    // flags would fail. An empty shot name means that no picture is taken.
    const QList<Case> cases = {
        {QStringLiteral("排队候诊"), QStringLiteral("S40004"), false, false, QString()},
        {QStringLiteral("取报告单"), QStringLiteral("S300114"), false, true, QStringLiteral("S300111-report")},
        {QStringLiteral("手术消息"), QStringLiteral("S300112"), true, false, QStringLiteral("S300111-surgery")},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Drops the patient held from the previous round; otherwise that one, and not the default
        // of the list, could decide who is preselected.
        session::OrderInfoManager::shareManager()->clear();
        openCheck(c.title, c.next);
        EXPECT_EQ(title(), c.title);
        ASSERT_NE(page(), nullptr);
        EXPECT_EQ(page()->hintShown(), c.hint);
        EXPECT_EQ(page()->linkShown(), c.link);
        // The default patient with the card last used for it.
        EXPECT_EQ(page()->selectButton()->currentTitle(), QStringLiteral("周敏"));
        // The card may arrive later than the list answer, so the test waits for H3002 before it
        // taps. Tapping earlier could check an empty card.
        ASSERT_TRUE(waitForField(kCardField, QStringLiteral("H3002")));
        if (!c.shot.isEmpty()) screenshot(c.shot);
        ASSERT_TRUE(tap(QStringLiteral("确定")));
        ASSERT_TRUE(kit::test::waitUntil([&] { return topPageId() == c.next; }, 15000));
        // The next page must receive the same pair that was verified: 3002 and H3002 are expected
        // here and again in the request body below.
        EXPECT_EQ(topScreen()->parameters().value(QStringLiteral("contactId")).toString(), QStringLiteral("3002"));
        EXPECT_EQ(topScreen()->parameters().value(QStringLiteral("cardNo")).toString(), QStringLiteral("H3002"));
        const QVariantMap body = lastBody(kVerify);
        EXPECT_EQ(body.value(QStringLiteral("patientId")).toString(), QStringLiteral("3002"));
        EXPECT_EQ(body.value(QStringLiteral("cardNo")).toString(), QStringLiteral("H3002"));
        // Back from the next page: the field is filled again from the last card.
        goBack();
        EXPECT_EQ(topPageId(), QStringLiteral("S300111"));
        EXPECT_TRUE(waitForField(kCardField, QStringLiteral("H3002")));
        goBack();   // so the next title opens the page afresh
    }
}

TEST_F(CardCheckTest, AWrongCardIsRefusedAndThePageStays) {
    ASSERT_TRUE(signInAs(smallAccount()));
    openCheck(QStringLiteral("排队候诊"), QStringLiteral("S40004"));
    ASSERT_TRUE(waitForField(kCardField, QStringLiteral("H3002")));
    // The field was filled with H3002 beforehand. It is emptied so that the number sent, and still
    // shown at the end, is exactly H0001.
    kit::test::clearText(field(kCardField));
    ASSERT_TRUE(type(kCardField, QStringLiteral("H0001")));   // another account's card
    field(kCardField)->pressReturn();
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    ASSERT_TRUE(kit::test::waitUntil([&] { return shown(QStringLiteral("就诊卡号与就诊人不匹配")); }, 15000));
    EXPECT_EQ(topPageId(), QStringLiteral("S300111"));
    // After a refusal the typed number stays in the field, so the user can correct it instead of
    // starting again.
    EXPECT_EQ(fieldText(kCardField), QStringLiteral("H0001"));
}

TEST_F(CardCheckTest, WithoutADefaultPatientOnlyAListedHeldPatientIsShown) {
    struct Case {
        const char* what;
        QString heldId;
        QString shows;   // empty: nobody chosen
    };
    // Patient 1002 is not in the replaced list, so the button stays empty and no check is sent.
    // Patient 3001 is in it and is shown, although it is not marked as default.
    const QList<Case> cases = {
        {"held patient of another account", QStringLiteral("1002"), QString()},
        {"held patient in the list", QStringLiteral("3001"), QStringLiteral("李四")},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto held = std::make_shared<session::Contact>();
        held->ID = c.heldId;
        // Differs on purpose from the list, where 3001 is called 李四. Expecting 李四 on the button
        // therefore proves that the name comes from the list entry and not from the held contact.
        held->name = QStringLiteral("王芳");
        session::OrderInfoManager::shareManager()->selectedContact = held;
        // Replaces the next list reply by one in which nobody is the default, so only the held
        // patient can be preselected. It must be set before openCheck, which triggers the request,
        // and again in each round because it serves once.
        fault(kList, QStringLiteral("reply"),
              {{QStringLiteral("once"), true},
               {QStringLiteral("reply"),
                QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                            {QStringLiteral("flag"), QStringLiteral("0")},
                            {QStringLiteral("items"), QVariantList{patientItem("3001", "李四", false),
                                                                   patientItem("3002", "周敏", false)}}}}});
        ui::MixProgressHUD::clearRecords();
        openCheck(QStringLiteral("取报告单"), QStringLiteral("S300114"));
        EXPECT_EQ(page()->selectButton()->currentTitle(), c.shows);
        // Taken before the tap, so that each round measures its own requests: no increase when
        // nobody is chosen, exactly one more otherwise.
        const int verifications = sent(kVerify);
        ASSERT_TRUE(type(kCardField, QStringLiteral("H3001")));
        field(kCardField)->pressReturn();
        ASSERT_TRUE(tap(QStringLiteral("确定")));
        if (c.shows.isEmpty()) {
            // A card number has been typed by now, so the refusal is due to the missing patient
            // alone.
            EXPECT_TRUE(shown(VerifyNameAndCarNoViewController::choosePatientText()));
            EXPECT_EQ(chosen(), nullptr);
            EXPECT_EQ(sent(kVerify), verifications);
        } else {
            ASSERT_TRUE(kit::test::waitUntil([&] { return sent(kVerify) == verifications + 1; }, 15000));
            EXPECT_EQ(lastBody(kVerify).value(QStringLiteral("patientId")).toString(), c.heldId);
        }
        goBack();
    }
}

// With an account that has no patients, both patient and card are missing. The message asks for
// the patient, and the check is refused on the page without a request.
TEST_F(CardCheckTest, TheLinkOpensCommonProblemsAndEmptyCardsAreRefused) {
    ASSERT_TRUE(signInAs(emptyAccount()));
    session::OrderInfoManager::shareManager()->clear();
    openCheck(QStringLiteral("取报告单"), QStringLiteral("S300114"));
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    EXPECT_TRUE(shown(VerifyNameAndCarNoViewController::choosePatientText()));
    EXPECT_EQ(sent(kVerify), 0);
    // The link is there because of the title 取报告单; the other two titles tested above hide it.
    ASSERT_TRUE(tap(QStringLiteral("常见问题查询")));
    EXPECT_EQ(topPageId(), QStringLiteral("S300115"));
    // The page opened by the link is told what to show by this keyword, not by a full address.
    EXPECT_EQ(topScreen()->parameters().value(QStringLiteral("isUrl")).toString(), QStringLiteral("changjian"));
}

TEST_F(CardCheckTest, FailedChecksShowTheirReason) {
    struct Case {
        const char* what;
        QString kind;
        QVariantMap more;
        QString message;
    };
    // A broken answer, whether status 500 or unreadable JSON, gives the general 请求失败. An answer
    // that refuses the card gives its own message if it has one, and 验证失败 if it has none.
    const QList<Case> cases = {
        {"server error", QStringLiteral("status"), {{QStringLiteral("status"), 500}}, QStringLiteral("请求失败")},
        {"not JSON", QStringLiteral("unparsable"), {}, QStringLiteral("请求失败")},
        {"refused without message", QStringLiteral("flag"), {}, QStringLiteral("验证失败")},
        {"refused with a message", QStringLiteral("code"), {{QStringLiteral("message"), QStringLiteral("卡已挂失")}},
         QStringLiteral("卡已挂失")},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    // Opened once for all rounds: a failed check leaves the page and its card in place, so the
    // next round can simply tap again.
    openCheck(QStringLiteral("手术消息"), QStringLiteral("S300112"));
    ASSERT_TRUE(waitForField(kCardField, QStringLiteral("H3002")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first two cases expect the same text. Without clearing, the second would pass on the
        // message left by the first.
        ui::MixProgressHUD::clearRecords();
        QVariantMap more = c.more;
        // Limits the fault to the one check of this round, so that it cannot spill into the next
        // case.
        more.insert(QStringLiteral("once"), true);
        fault(kVerify, c.kind, more);
        ASSERT_TRUE(tap(QStringLiteral("确定")));
        ASSERT_TRUE(kit::test::waitUntil([&] { return shown(c.message); }, 15000));
        EXPECT_EQ(topPageId(), QStringLiteral("S300111"));
    }
}
