// Visit-card pages: the card page after adding a patient (S30028) and the
// card page of the detail (S30023).

#include "PatientsFixture.h"

#include "patients/HealthCardViewControllers.h"

using namespace patientstest;

namespace {
// Drives the card entry pages as a signed-in person would: a test opens a page with parameters,
// types a number, taps 保存, and then compares the message shown, the page on top and the requests
// recorded for the add-card path. S30028 gets its patient as a plain patientId, S30023 as a
// wrapped contact whose ID may be of another type. Tests compare sent() with fixed counts, so they
// rely on the count starting at zero in each test. Faults have to be set before the tap that sends
// the request.
const QString kAddCard = QStringLiteral("/card/add.json");
const QString kCardPlaceholder = QStringLiteral("请输入就诊卡号");

// Takes the ID as a QVariant so that a test can hand the page a text, a null or a fraction just as
// it stands; the name is the same for each.
QVariant contactWithId(const QVariant& id) {
    auto contact = std::make_shared<session::Contact>();
    contact->ID = id;
    contact->name = QStringLiteral("李四");
    return kit::wrap(contact);
}
} // namespace

class HealthCardTest : public PatientsTest {};

TEST_F(HealthCardTest, TheAddCardPageForgetsAnEarlierPatientAndRefusesWithoutOne) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // The first visit gives the page patient 3001. The second open passes no patient, so an ID
    // kept from the first visit would show up as a request.
    open(QStringLiteral("S30028"), {{QStringLiteral("patientId"), 3001}});
    goBack();
    open(QStringLiteral("S30028"));
    // A number is filled in so that the refusal comes from the missing patient; an empty field is
    // refused earlier with another text.
    ASSERT_TRUE(type(kCardPlaceholder, QStringLiteral("C1")));
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    EXPECT_TRUE(shown(QStringLiteral("添加失败")));
    EXPECT_EQ(sent(kAddCard), 0);
    EXPECT_EQ(topPageId(), QStringLiteral("S30028"));
}

TEST_F(HealthCardTest, LeavingTheAddCardPageReturnsToThePickerOrTwoPagesBack) {
    struct Case {
        const char* what;
        bool selectModel;
        QString leaveBy;
        QString landsOn;
    };
    // With selectModel true, leaving goes to the picker, although the loop never opened it. With
    // false it goes back past S30006: from S30004, S30006, S30028 to S30004.
    const QList<Case> cases = {
        {"picker, skip", true, QStringLiteral("以后再填"), QStringLiteral("S30013")},
        {"list, skip", false, QStringLiteral("以后再填"), QStringLiteral("S30004")},
        {"list, saved", false, QStringLiteral("保存"), QStringLiteral("S30004")},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
        open(QStringLiteral("S30006"), {{QStringLiteral("contactList"), QVariantList()}});
        open(QStringLiteral("S30028"), {{QStringLiteral("patientId"), 3001}, {QStringLiteral("selectModel"), c.selectModel}});
        if (c.leaveBy == QStringLiteral("保存")) {
            // The number is built from the count of cards sent so far, so each save in the loop
            // uses a different one. The single saving case here types "C-0".
            ASSERT_TRUE(type(kCardPlaceholder, QStringLiteral("C-%1").arg(sent(kAddCard))));
            const int before = sent(kAddCard);
            ASSERT_TRUE(tap(c.leaveBy));
            // The save goes over the network, so this waits in real time for the page to change
            // before counting the request.
            ASSERT_TRUE(kit::test::waitUntil([&] { return topPageId() != QStringLiteral("S30028"); }, 15000));
            EXPECT_EQ(sent(kAddCard), before + 1);
        } else {
            ASSERT_TRUE(tap(c.leaveBy));
        }
        // Lets steps delayed on the app's clock run before the landing page is read.
        advance(1);
        EXPECT_EQ(topPageId(), c.landsOn);
    }
}

TEST_F(HealthCardTest, ACardBelongsToOnePatient) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // The ID goes in as the text "3001"; the checks at the end expect it to leave as a JSON
    // number.
    open(QStringLiteral("S30023"), {{QStringLiteral("contact"), contactWithId(QStringLiteral("3001"))}});
    screenshot(QStringLiteral("S30023-card"));
    ASSERT_TRUE(type(kCardPlaceholder, QStringLiteral("H3002")));   // 周敏's
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    ASSERT_TRUE(kit::test::waitUntil([&] { return shown(QStringLiteral("该就诊卡已绑定其他就诊人")); }, 15000));
    EXPECT_EQ(topPageId(), QStringLiteral("S30023"));
    // The refused number stays in the field, so the person can correct it instead of typing it
    // anew.
    EXPECT_EQ(fieldText(kCardPlaceholder), QStringLiteral("H3002"));
    const QVariantMap body = lastBody(kAddCard);
    EXPECT_EQ(body.value(QStringLiteral("patientId")).toLongLong(), 3001);
    // toLongLong() would also accept the text "3001", so the JSON type is compared separately.
    EXPECT_EQ(lastBodyTypes(kAddCard).value(QStringLiteral("patientId")), QStringLiteral("number"));
}

TEST_F(HealthCardTest, AnIdThatIsNoWholeNumberIsNeverSent) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // The IDs fail in different ways: a letter after digits, twenty digits where a signed 64-bit
    // number holds at most nineteen, empty text, a leading blank, a null, and a fraction that Qt's
    // own conversion would round to a whole number.
    const QList<QVariant> ids = {QStringLiteral("12a"), QStringLiteral("99999999999999999999"), QStringLiteral(""),
                                 QStringLiteral(" 12"), QVariant(), QVariant(1.5)};
    for (const QVariant& id : ids) {
        // The empty text and the null both trace as empty text, so a failure on either looks the
        // same in the output.
        SCOPED_TRACE(id.toString().toStdString());
        // shown() searches the records kept so far, so without this the failure text of the
        // previous ID would satisfy the check for the next one.
        ui::MixProgressHUD::clearRecords();
        open(QStringLiteral("S30023"), {{QStringLiteral("contact"), contactWithId(id)}});
        ASSERT_TRUE(type(kCardPlaceholder, QStringLiteral("C9")));
        ASSERT_TRUE(tap(QStringLiteral("保存")));
        EXPECT_TRUE(shown(QStringLiteral("添加失败")));
        goBack();
    }
    EXPECT_EQ(sent(kAddCard), 0);
}

TEST_F(HealthCardTest, EmptyNumbersAreRefusedAndBlanksSentAsTyped) {
    ASSERT_TRUE(signInAs(smallAccount()));
    open(QStringLiteral("S30023"), {{QStringLiteral("contact"), contactWithId(QStringLiteral("3001"))}});
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    EXPECT_TRUE(shown(QStringLiteral("请输入就诊卡")));
    EXPECT_EQ(sent(kAddCard), 0);
    // Two blanks are not an empty number: they pass the check that stopped the first tap and reach
    // the server untrimmed, which makes the first request of this test.
    ASSERT_TRUE(type(kCardPlaceholder, QStringLiteral("  ")));
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    ASSERT_TRUE(kit::test::waitUntil([&] { return sent(kAddCard) == 1; }, 15000));
    EXPECT_EQ(lastBody(kAddCard).value(QStringLiteral("medicalCard")).toString(), QStringLiteral("  "));
}

TEST_F(HealthCardTest, TwoQuickTapsSendOneCard) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // The delay keeps the first request open for 300 ms, so that the second tap lands while it is
    // still under way.
    fault(kAddCard, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 300}, {QStringLiteral("once"), true}});
    open(QStringLiteral("S30023"), {{QStringLiteral("contact"), contactWithId(QStringLiteral("3001"))}});
    ASSERT_TRUE(type(kCardPlaceholder, QStringLiteral("C3001")));
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    ASSERT_TRUE(kit::test::waitUntil([&] { return shown(QStringLiteral("添加成功")); }, 15000));
    EXPECT_EQ(sent(kAddCard), 1);
}

TEST_F(HealthCardTest, FailedCardRequestsShowTheirReasonAndStay) {
    struct Case {
        const char* what;
        QString kind;
        QVariantMap more;
        QString message;
    };
    // An empty message marks the case that ends in a sign-out; the loop then waits for the alert
    // instead of a message.
    const QList<Case> cases = {
        {"server error", QStringLiteral("status"), {{QStringLiteral("status"), 500}}, QStringLiteral("请求失败")},
        {"not JSON", QStringLiteral("unparsable"), {}, QStringLiteral("请求失败")},
        {"refused without message", QStringLiteral("flag"), {}, QStringLiteral("添加失败")},
        // The reply reaches the page first, in its visit: it says the card
        // was not added; then the client signs out, opens the sign-in page
        // and the alert says why.
        {"signed in elsewhere", QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("-6")}}, QString()},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The signed-in-elsewhere case leaves the account signed out, so a case placed after it
        // would need a new sign-in.
        if (!session::UserCenter::shareCenter().isLogined()) {
            ASSERT_TRUE(signInAs(smallAccount()));
        }
        ui::MixProgressHUD::clearRecords();
        QVariantMap more = c.more;
        // The fault is used up by one request and does not reach into the next case.
        more.insert(QStringLiteral("once"), true);
        fault(kAddCard, c.kind, more);
        open(QStringLiteral("S30023"), {{QStringLiteral("contact"), contactWithId(QStringLiteral("3001"))}});
        ASSERT_TRUE(type(kCardPlaceholder, QStringLiteral("C3001")));
        ASSERT_TRUE(tap(QStringLiteral("保存")));
        if (c.message.isEmpty()) {
            ASSERT_TRUE(kit::test::waitUntil([&] {
                // The alert comes after steps that run on the app's clock, so the clock has to
                // move while the wait goes on in real time.
                advance(0.1);
                return alertText().contains(QStringLiteral("你的账号已经在其他设备登录"));
            }, 15000));
            EXPECT_TRUE(pressAlertButton(QStringLiteral("好")));
            EXPECT_TRUE(shown(QStringLiteral("添加失败")));
        } else {
            ASSERT_TRUE(kit::test::waitUntil([&] { return shown(c.message); }, 15000));
        }
        EXPECT_FALSE(shown(QStringLiteral("添加成功")));
        goBack();
    }
}
