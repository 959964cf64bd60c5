// The patient pages are kept and shown again: what one visit started never
// acts in the next one or after the person left, and a page opened for
// another patient shows nothing of the last one.

#include "PatientsFixture.h"

#include "patients/ContDetailViewController.h"
#include "patients/VerifyNameAndCarNoViewController.h"

#include "kit/ui/NavigationController.h"

using namespace patientstest;

namespace {
// Leaves a page, or taps again, while a request or a delayed move is still pending, and then lets
// it finish to see that nothing happens to the page now on top. Two clocks matter:
// letTheNetworkRun() and waitUntil() pass real time for replies, while advance() moves the app's
// clock for delayed moves. A test therefore lets the reply arrive first and moves the clock after
// it. The shared chosen patient is also set by hand in one test, to see that a failed load clears
// it.
const QString kListPath = QStringLiteral("/patient/list.json");
const QString kDetailPath = QStringLiteral("/patient/getpatientbyid.json");
const QString kUpdatePath = QStringLiteral("/patient/update.json");
const QString kDeletePath = QStringLiteral("/patient/delete.json");
const QString kAddCardPath = QStringLiteral("/card/add.json");
const QString kVerifyPath = QStringLiteral("/card/verify.json");
const QString kCardNumberField = QStringLiteral("请输入就诊卡号");

// The ID is plain digits, but the name is Chinese and has to be read as UTF-8. The other values
// are the same for each patient.
session::ContactPtr namedPatient(const char* id, const char* name) {
    auto contact = std::make_shared<session::Contact>();
    contact->ID = QString::fromLatin1(id);
    contact->name = QString::fromUtf8(name);
    contact->sex = 2;
    contact->relation = 2;
    contact->mobile = QStringLiteral("13922220002");
    contact->birthday = QStringLiteral("1980-05-17");
    contact->age = 35;
    return contact;
}
} // namespace

class PatientVisitTest : public PatientsTest {
protected:
    // The body shared by two tests: with true the person goes back before the delayed move, with
    // false they tap delete again.
    void deleteAndThen(bool leave);
};

TEST_F(PatientVisitTest, TwoTapsInThePickerReturnOnceToTheScreenThatOpenedIt) {
    ASSERT_TRUE(signInAs(smallAccount()));
    open(QStringLiteral("S300111"), {{QStringLiteral("fromPageName"), QStringLiteral("取报告单")},
                                     {QStringLiteral("nextPageId"), QStringLiteral("S300114")}});
    ASSERT_TRUE(waitForAnswer(kListPath));
    // Opened over S300111, so that one return ends there and a second one would go too far.
    open(QStringLiteral("S30013"), {{QStringLiteral("selectMode"), true}});
    ASSERT_TRUE(waitForAnswer(kListPath, 2));
    ASSERT_TRUE(kit::test::tapRow(table(), {0, 0}));
    // Stays below the half second the picker waits, so the second tap falls between the choice and
    // the return.
    advance(0.2);
    kit::test::tapRow(table(), {0, 0});   // the row takes no second tap
    // The first step runs the return of the first tap; the second gives a return of the second tap
    // its turn, which would leave S300111.
    advance(0.6);
    advance(0.6);
    EXPECT_EQ(topPageId(), QStringLiteral("S300111"));
    ASSERT_NE(chosen(), nullptr);
    EXPECT_EQ(chosen()->name.toString(), QStringLiteral("李四"));
}

TEST_F(PatientVisitTest, LeavingTheAgePageDuringTheSaveStaysOnTheDetail) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // The detail lies under the age page and is where the person lands; a late move of the age
    // page would push them off it.
    open(QStringLiteral("S30005"), {{QStringLiteral("contact"), kit::wrap(namedPatient("3002", "周敏"))}});
    ASSERT_TRUE(waitForAnswer(kDetailPath));
    // The 400 ms keep the save open long enough to leave the page before its reply.
    fault(kUpdatePath, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 400}, {QStringLiteral("once"), true}});
    open(QStringLiteral("S30026"), {{QStringLiteral("contact"), kit::wrap(namedPatient("3002", "周敏"))}});
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    // Going back earlier could leave before the save was sent, and then there would be no late
    // reply to test.
    ASSERT_TRUE(kit::test::waitUntil([&] { return sent(kUpdatePath) == 1; }, 15000));
    goBack();
    ASSERT_EQ(topPageId(), QStringLiteral("S30005"));
    // The 1200 ms of real time outlast the delay, so the reply is in before the clock runs on for
    // a move it might start.
    letTheNetworkRun(1200);
    advance(1);
    EXPECT_FALSE(shown(QStringLiteral("更新失败")));
    EXPECT_EQ(topPageId(), QStringLiteral("S30005"));
}

TEST_F(PatientVisitTest, TheCardCheckShowsAndChecksNobodyWhenThePatientListFails) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // Plants a patient chosen earlier. When the list fails, neither the button nor the shared
    // choice may go on naming them.
    session::OrderInfoManager::shareManager()->selectedContact = namedPatient("3001", "李四");
    fault(kListPath, QStringLiteral("status"), {{QStringLiteral("status"), 500}, {QStringLiteral("once"), true}});
    open(QStringLiteral("S300111"), {{QStringLiteral("fromPageName"), QStringLiteral("取报告单")},
                                     {QStringLiteral("nextPageId"), QStringLiteral("S300114")}});
    ASSERT_TRUE(waitForAnswer(kListPath));
    auto* page = screenAs<VerifyNameAndCarNoViewController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->selectButton()->currentTitle(), QString());
    EXPECT_EQ(chosen(), nullptr);
    ASSERT_TRUE(type(kCardNumberField, QStringLiteral("H3001")));
    // Tries both ways to submit, the return key and the button; neither may send a check without a
    // patient.
    field(kCardNumberField)->pressReturn();
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    letTheNetworkRun(300);
    EXPECT_TRUE(shown(VerifyNameAndCarNoViewController::choosePatientText()));
    EXPECT_EQ(sent(kVerifyPath), 0);
}

TEST_F(PatientVisitTest, ACardPageOpenedForTheNextPatientShowsNoEarlierNumber) {
    struct Case {
        const char* page;
        QVariantMap first, second;
    };
    // Each page is opened twice, first for 3001 and then for 3002, with the kind of parameter it
    // takes.
    const QList<Case> cases = {
        {"S30028", {{QStringLiteral("patientId"), 3001}}, {{QStringLiteral("patientId"), 3002}}},
        {"S30023", {{QStringLiteral("contact"), kit::wrap(namedPatient("3001", "李四"))}},
         {{QStringLiteral("contact"), kit::wrap(namedPatient("3002", "周敏"))}}},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ui::MixProgressHUD::clearRecords();
        open(QStringLiteral("S30005"), {{QStringLiteral("contact"), kit::wrap(namedPatient("3001", "李四"))}});
        open(QString::fromLatin1(c.page), c.first);
        // The number is typed but not saved, so it exists in the field alone when the person
        // leaves.
        ASSERT_TRUE(type(kCardNumberField, QStringLiteral("C-FIRST")));
        goBack();
        open(QString::fromLatin1(c.page), c.second);
        EXPECT_EQ(fieldText(kCardNumberField), QString());
        // One tap on "保存" sends nothing for the next patient.
        ASSERT_TRUE(tap(QStringLiteral("保存")));
        EXPECT_TRUE(shown(QStringLiteral("请输入就诊卡")));
        // The count runs over both pages, so it has to be zero after each round.
        EXPECT_EQ(sent(kAddCardPath), 0);
        goBack();
    }
}

// 3003 is the small account's patient without orders (one with an order to
// pay or visit is not deleted).
void PatientVisitTest::deleteAndThen(bool leave) {
    struct Case {
        const char* what;
        const char* id;
        bool leave;
    };
    // The text of the case goes into the trace, which tells the two tests apart when a shared line
    // fails.
    const Case c{leave ? "left before the move" : "second tap before the move", "3003", leave};
    ASSERT_TRUE(signInAs(smallAccount()));
    int deletes = 0;
    {
        SCOPED_TRACE(c.what);
        open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
        // S30004 goes underneath, since it is the page the delete moves back to.
        ASSERT_TRUE(waitForAnswer(kListPath, sent(kListPath)));
        open(QStringLiteral("S30005"), {{QStringLiteral("contact"), kit::wrap(namedPatient(c.id, "周敏"))}});
        ASSERT_TRUE(waitForAnswer(kDetailPath, sent(kDetailPath)));
        ASSERT_TRUE(tap(QStringLiteral("删除")));
        ASSERT_TRUE(pressAlertButton(QStringLiteral("删除")));
        ++deletes;
        ASSERT_TRUE(kit::test::waitUntil([&] { return sent(kDeletePath) == deletes; }, 15000));
        ASSERT_TRUE(waitForAnswer(kDeletePath, deletes));
        // The message comes at once and the move later on the app's clock, so from here on the
        // test is between the two. On failure the message history and the top page are printed.
        ASSERT_TRUE(shown(QStringLiteral("就诊人信息删除成功"))) << progressHistory().join(QLatin1Char('|')).toStdString() << " top " << topPageId().toStdString();
        if (c.leave) {
            goBack();
            ASSERT_EQ(topPageId(), QStringLiteral("S30004"));
            // The number of pages is kept as well: a late move could remove or add a page and
            // still leave an S30004 on top.
            const int depth = int(topScreen()->navigationController()->viewControllers().size());
            advance(1.2);
            EXPECT_EQ(topPageId(), QStringLiteral("S30004"));
            EXPECT_EQ(int(topScreen()->navigationController()->viewControllers().size()), depth);
        } else {
            tap(QStringLiteral("删除"));   // busy until the move
            // Should the busy page open its question after all, it is confirmed, so that a second
            // delete would be sent and counted.
            if (!alertText().isEmpty()) pressAlertButton(QStringLiteral("删除"));
            letTheNetworkRun(300);
            EXPECT_EQ(sent(kDeletePath), deletes);
            // With the second tap ignored, the move of the first delete still takes place.
            advance(1.2);
            EXPECT_EQ(topPageId(), QStringLiteral("S30004"));
        }
    }
}

// The person stays and taps again.
TEST_F(PatientVisitTest, ASecondDeleteBeforeTheMoveSendsNothing) { deleteAndThen(false); }

// The person has already gone back when the move is due.
TEST_F(PatientVisitTest, TheDeletesDelayedMoveStaysInItsVisit) { deleteAndThen(true); }

TEST_F(PatientVisitTest, TheAddPagesDelayedMoveDoesNotFollowThePersonWhoLeft) {
    ASSERT_TRUE(signInAs(smallAccount()));
    open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
    ASSERT_TRUE(waitForAnswer(kListPath));
    open(QStringLiteral("S30006"), {{QStringLiteral("contactList"), QVariantList()}});
    ASSERT_TRUE(type(QStringLiteral("姓名    请输入真实姓名，不可修改"), QStringLiteral("吴刚")));
    // Digits 7 to 14 give 12 March 1980 and the odd 17th digit, 1, stands for male, in line with
    // the sex chosen below.
    ASSERT_TRUE(type(QStringLiteral("身份证   请输入真实身份证，不可修改"), QStringLiteral("110105198003120016")));
    ASSERT_TRUE(type(QStringLiteral("手机号   预约相关信息会发送至就诊人手机"), QStringLiteral("13912345678")));
    ASSERT_TRUE(tapOnField(QStringLiteral("性别   必填")));
    ASSERT_TRUE(chooseInSheet(QStringLiteral("男")));
    // The age is the difference of the years, so it moves on with the date; in 2030 it would be
    // 50.
    ASSERT_TRUE(type(QStringLiteral("年龄   必填"), QString::number(kit::currentDateTime().date().year() - 1980)));
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("确认保存")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/patient/add.json")));
    ASSERT_TRUE(shown(QStringLiteral("添加成功")));
    // Leaves after the success message but before the delayed move to the card page.
    goBack();
    ASSERT_EQ(topPageId(), QStringLiteral("S30004"));
    // Half a second lets that move come due; it must not open the card page over the list.
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30004"));
}
