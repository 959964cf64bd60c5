// The patient detail and the pages that change a patient: default, delete,
// completing, sex, age and mobile.

#include "PatientsFixture.h"

#include "patients/ContDetailViewController.h"
#include "patients/ContactsViewController.h"
#include "patients/EditContactViewControllers.h"
#include "patients/PatientPages.h"
#include "session/Profile.h"
#include "ui/VTAlertView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

using namespace patientstest;

namespace {
const QString kDetail = QStringLiteral("/patient/getpatientbyid.json");
const QString kUpdate = QStringLiteral("/patient/update.json");
const QString kDelete = QStringLiteral("/patient/delete.json");

// A contact made on the spot, not read from the server. The fixed values matter to the tests: age
// 35 with birth year 1980 is the base of the age cases, the mobile is the old number on the mobile
// page, and relation 1 stands for the account holder. The id is a QVariant so that text, numbers
// and a null id can all be tried.
session::ContactPtr patient(const QVariant& id, int sex = 1, int relation = 2) {
    auto contact = std::make_shared<session::Contact>();
    contact->ID = id;
    contact->name = QStringLiteral("周敏");
    contact->sex = sex;
    contact->relation = relation;
    contact->mobile = QStringLiteral("13922220002");
    contact->birthday = QStringLiteral("1980-05-17");
    contact->age = 35;
    return contact;
}

// Replaces the whole profile, so fields not set here fall back to their defaults. Call it after
// signing in and before the action that depends on the account's mobile.
void setProfile(const QString& mobile, const QString& isModMobile) {
    auto profile = std::make_shared<session::Profile>();
    profile->mobile = mobile;
    profile->isModMobile = isModMobile;
    session::UserCenter::shareCenter().setProfile(profile);
}
} // namespace

// Each test hands a contact to a page by parameter, acts on it, waits with waitUntilSent and then
// checks three things: the body sent, the message shown and the page on top. Pages differ in when
// they leave after a success, so the calls to advance between these checks are part of what is
// tested.
class DetailAndEditTest : public PatientsTest {
protected:
    // The contact passed in has the same name, sex and mobile whatever the id, so differing values
    // on the page must come from the server's answer. Only 3002 is passed as the default patient.
    void openDetail(const QVariant& id) {
        auto contact = patient(id);
        contact->isDefault = id.toString() == QStringLiteral("3002");
        // Read before the page opens, so the wait below is for this opening's answer and is not
        // met by an earlier one in the same test.
        const int before = sent(kDetail);
        open(QStringLiteral("S30005"), {{QStringLiteral("contact"), kit::wrap(contact)}});
        ASSERT_TRUE(waitForAnswer(kDetail, before + 1));
    }
    ContDetailViewController* detail() const { return screenAs<ContDetailViewController>(); }
    // First waits for the request to leave, then for its answer. The count is the total since the
    // test began, not the number since the last call: a second update is awaited with 2.
    bool waitUntilSent(const QString& path, int count) {
        return kit::test::waitUntil([&] { return sent(path) >= count; }, 15000) && waitForAnswer(path, count);
    }
};

// Patient 3003 is the telling case: the contact handed over is called 周敏, but the page must show
// an empty name because that is what the server holds.
TEST_F(DetailAndEditTest, TheDetailShowsThePatientReadAfresh) {
    struct Case {
        const char* id;
        QStringList values;
    };
    const QList<Case> cases = {
        {"3002", {"周敏", "510107198810092135", "女", "13922220002", "", "H3002"}},   // sex 3 reads 女
        {"3003", {"", "", "请选择性别", "1", "0", "待完善"}},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        openDetail(QString::fromLatin1(c.id));
        // Row 5 can be filled later than the others. The result of the wait is not asserted,
        // because the loop below compares the same row and reports its number if it differs.
        kit::test::waitUntil([&] { return detail()->valueText(5) == c.values[5]; }, 2000);
        // Row 4 is not compared; its entries in the table only keep the value for row 5 at index
        // 5.
        for (int row = 0; row < 6; ++row)
            if (row != 4) {
                EXPECT_EQ(detail()->valueText(row), c.values[row]) << row;
            }
        goBack();
    }
    openDetail(QStringLiteral("3002"));
    screenshot(QStringLiteral("S30005-detail"));
}

TEST_F(DetailAndEditTest, TheHoldersMobileIsRefusedOnceChangedOthersOpen) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // The \"1\" is what closes the mobile row for the holder. Patient 3002 is opened under the
    // same profile and is not affected.
    setProfile(QStringLiteral("13800000003"), QStringLiteral("1"));
    openDetail(QStringLiteral("3001"));   // the holder
    ASSERT_TRUE(kit::test::tapRow(detail()->tableView(), {0, 3}));
    EXPECT_TRUE(shown(ContDetailViewController::mobileRefusal()));
    EXPECT_EQ(topPageId(), QStringLiteral("S30005"));
    goBack();
    openDetail(QStringLiteral("3002"));
    ASSERT_TRUE(kit::test::tapRow(detail()->tableView(), {0, 3}));
    EXPECT_EQ(topPageId(), QStringLiteral("S30017"));
}

TEST_F(DetailAndEditTest, APatientWaitingForItsConfirmationKeepsItsMobileAndThePageSaysWhy) {
    // 张小明 (1003) waits for the code sent to its number on record.
    ASSERT_TRUE(signInAs(holderAccount()));
    openDetail(QStringLiteral("1003"));
    // The contact passed in has another mobile, 13922220002. Seeing 13911110003 proves that the
    // server's record has arrived before the row is tapped.
    ASSERT_TRUE(kit::test::waitUntil([&] { return detail()->valueText(3) == QStringLiteral("13911110003"); }, 5000));
    ASSERT_TRUE(kit::test::tapRow(detail()->tableView(), {0, 3}));
    ASSERT_EQ(topPageId(), QStringLiteral("S30017"));
    // The holder's account name serves as the new number. It has to pass the page's format check,
    // since the refusal tested here is the server's and needs a request.
    ASSERT_TRUE(type(QStringLiteral("请输入新手机号"), holderAccount()));
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    ASSERT_TRUE(waitUntilSent(kUpdate, 1));
    // A successful change shows its message and leaves within this time in the mobile page test,
    // so a success wrongly reported here would be noticed.
    advance(0.4);
    EXPECT_TRUE(shown(QStringLiteral("该就诊人的手机号尚未验证，不能修改")));
    EXPECT_FALSE(shown(QStringLiteral("手机号修改成功")));
    EXPECT_EQ(topPageId(), QStringLiteral("S30017"));
    screenshot(QStringLiteral("S30017-waiting-for-confirmation"));
}

TEST_F(DetailAndEditTest, SettingTheDefaultPatient) {
    ASSERT_TRUE(signInAs(smallAccount()));
    openDetail(QStringLiteral("3002"));
    // 3002 is already the default, so there is nothing to offer.
    EXPECT_TRUE(detail()->setDefaultButton()->isHidden());
    goBack();
    openDetail(QStringLiteral("3001"));
    ASSERT_FALSE(detail()->setDefaultButton()->isHidden());
    // Only the first update fails. The button has to survive that failure, because the second tap
    // uses it again without reopening the page.
    fault(kUpdate, QStringLiteral("flag"), {{QStringLiteral("once"), true}});
    ASSERT_TRUE(tap(QStringLiteral("设为默认就诊人")));
    ASSERT_TRUE(waitUntilSent(kUpdate, 1));
    EXPECT_TRUE(shown(QStringLiteral("设置默认就诊人失败")));
    EXPECT_FALSE(detail()->setDefaultButton()->isHidden());
    ASSERT_TRUE(tap(QStringLiteral("设为默认就诊人")));
    ASSERT_TRUE(waitUntilSent(kUpdate, 2));
    EXPECT_TRUE(shown(QStringLiteral("设置默认就诊人成功")));
    EXPECT_TRUE(detail()->setDefaultButton()->isHidden());
    EXPECT_EQ(lastBody(kUpdate).value(QStringLiteral("id")).toLongLong(), 3001);
    // openDetail passes the id as text, yet the body must carry a JSON number. Comparing values
    // alone would not notice the difference, as toLongLong reads both.
    EXPECT_EQ(lastBodyTypes(kUpdate).value(QStringLiteral("id")), QStringLiteral("number"));
    EXPECT_EQ(lastBody(kUpdate).value(QStringLiteral("isDefault")).toInt(), 1);
    // The server keeps one default.
    open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/patient/list.json")));
    // A count of 2 would mean that 3002 kept its mark beside 3001.
    EXPECT_EQ(QStringList(textsOnScreen()).count(QStringLiteral("默认就诊人")), 1);
}

TEST_F(DetailAndEditTest, DeletingAPatient) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // 3002's order is paid and not yet visited: the back-end keeps the patient.
    openDetail(QStringLiteral("3002"));
    ASSERT_TRUE(tap(QStringLiteral("删除")));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("删除")));
    ASSERT_TRUE(waitUntilSent(kDelete, 1));
    // The message is a fixed beginning followed by the server's reason.
    EXPECT_TRUE(shown(QStringLiteral("就诊人删除失败，该就诊人有未完成的预约订单，不能删除")));
    // Longer than the 1.1 after which a successful deletion has left the page, so a return started
    // by mistake would show in the next line.
    advance(1.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30005"));
    goBack();

    openDetail(QStringLiteral("3003"));
    ASSERT_TRUE(tap(QStringLiteral("删除")));
    EXPECT_TRUE(alertText().contains(ContDetailViewController::deleteQuestion()));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("取消")));
    advance(0.5);
    // Still the one request of the refused deletion above; cancelling adds none.
    EXPECT_EQ(sent(kDelete), 1);

    struct Failure {
        QString kind;
        QVariantMap more;
        QString message;
    };
    // A reason is added after a comma if there is one: the server's message, or 请求失败 for status
    // 500. The plain refusal has no reason, and the text ends without a comma.
    const QList<Failure> failures = {
        {QStringLiteral("code"), {{QStringLiteral("message"), QStringLiteral("本月删除次数已用完")}},
         QStringLiteral("就诊人删除失败，本月删除次数已用完")},
        {QStringLiteral("status"), {{QStringLiteral("status"), 500}}, QStringLiteral("就诊人删除失败，请求失败")},
        {QStringLiteral("flag"), {}, QStringLiteral("就诊人删除失败")},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.message.toStdString());
        QVariantMap more = f.more;
        more.insert(QStringLiteral("once"), true);
        fault(kDelete, f.kind, more);
        // The count keeps growing through the loop, so each round waits for one more than it
        // found.
        const int before = sent(kDelete);
        ASSERT_TRUE(tap(QStringLiteral("删除")));
        ASSERT_TRUE(pressAlertButton(QStringLiteral("删除")));
        ASSERT_TRUE(waitUntilSent(kDelete, before + 1));
        EXPECT_TRUE(shown(f.message));
        advance(1.5);
        EXPECT_EQ(topPageId(), QStringLiteral("S30005"));
    }
    ASSERT_TRUE(tap(QStringLiteral("删除")));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("删除")));
    // Five in all: the refused 3002, the three failures and this one. Cancelling did not count.
    ASSERT_TRUE(waitUntilSent(kDelete, 5));
    EXPECT_TRUE(shown(QStringLiteral("就诊人信息删除成功")));
    // The success message is shown on the detail page first; the return to the list follows after
    // a delay, which is why time is advanced between the two checks.
    EXPECT_EQ(topPageId(), QStringLiteral("S30005"));
    advance(1.1);
    EXPECT_EQ(topPageId(), QStringLiteral("S30004"));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/patient/list.json")));
    // Three patients less one leaves 2, and 4 more may be added, so the limit is six.
    EXPECT_TRUE(seesText(QStringLiteral("已添加2位就诊人，还能添加4位就诊人")));
    auto* list = screenAs<ContactsViewController>();
    ASSERT_NE(list, nullptr);
    // Checks the list's own data as well, since the line of text above only gives the numbers and
    // not who was removed.
    for (const auto& contact : list->contantList()) EXPECT_NE(contact->ID.toString(), QStringLiteral("3003"));
}

// The page itself does not stop this: it asks the usual question and sends the request, and the
// refusal comes with the answer.
TEST_F(DetailAndEditTest, TheHolderCannotBeDeleted) {
    ASSERT_TRUE(signInAs(smallAccount()));
    openDetail(QStringLiteral("3001"));
    ASSERT_TRUE(tap(QStringLiteral("删除")));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("删除")));
    ASSERT_TRUE(waitUntilSent(kDelete, 1));
    EXPECT_TRUE(shown(QStringLiteral("就诊人删除失败，不能删除本人")));
}

TEST_F(DetailAndEditTest, TheSexPageMarksOnlyAKnownSexAndSendsTheIdAsANumber) {
    struct Case {
        int sex;
        int tapSex;   // 0: no touch
        int sends;    // 0: nothing sent
    };
    // Sex 1 or 2 is marked and can be saved untouched. Sex 3 or 0 marks nothing, so saving sends
    // nothing until a choice is made: {0, 2, 2} sends 2. {1, 2, 2} shows that a choice replaces
    // the mark. The detail page reads sex 3 as 女, but this page must not send that as a known
    // value.
    const QList<Case> cases = {{1, 0, 1}, {2, 0, 2}, {3, 0, 0}, {0, 0, 0}, {0, 2, 2}, {1, 2, 2}};
    ASSERT_TRUE(signInAs(smallAccount()));
    // Counts only the rounds that send, so a round without a request can check that the total has
    // not moved.
    int requests = 0;
    for (const Case& c : cases) {
        // Puts both values into one number for the trace: sex 1 with a tap on 2 reads 12.
        SCOPED_TRACE(c.sex * 10 + c.tapSex);
        ui::MixProgressHUD::clearRecords();
        // Lays a detail page underneath, so that the return after saving has a known page to land
        // on.
        open(QStringLiteral("S30005"));
        open(QStringLiteral("S30022"), {{QStringLiteral("contact"), kit::wrap(patient(QStringLiteral("3002"), c.sex))}});
        auto* page = screenAs<SelectSexViewController>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->selectedSex(), c.sex == 1 || c.sex == 2 ? c.sex : 0);
        if (c.tapSex) page->choose(c.tapSex);
        if (c.sex == 3 && !c.tapSex) screenshot(QStringLiteral("S30022-unknown"));
        ASSERT_TRUE(tap(QStringLiteral("保存")));
        if (!c.sends) {
            EXPECT_TRUE(shown(QStringLiteral("请选择性别")));
            EXPECT_EQ(sent(kUpdate), requests);
            // Leaves the unsaved page open; the next round opens its pages above it.
            continue;
        }
        ASSERT_TRUE(waitUntilSent(kUpdate, ++requests));
        EXPECT_EQ(lastBody(kUpdate).value(QStringLiteral("sex")).toInt(), c.sends);
        EXPECT_EQ(lastBody(kUpdate).value(QStringLiteral("id")).toLongLong(), 3002);
        EXPECT_EQ(lastBodyTypes(kUpdate).value(QStringLiteral("id")), QStringLiteral("number"));
        EXPECT_TRUE(shown(QStringLiteral("保存成功")));
        EXPECT_EQ(topPageId(), QStringLiteral("S30022"));
        // The page stays for a moment so that the message can be read, then returns by itself.
        advance(0.6);
        EXPECT_EQ(topPageId(), QStringLiteral("S30005"));
    }
}

TEST_F(DetailAndEditTest, PagesNeverSendAnIdThatIsNoWholeNumber) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // Trailing letter, 2 to the power of 64, and a null id. A careless conversion could turn these
    // into a different id or 0 and change the wrong patient.
    for (const QString& id : {QStringLiteral("3002x"), QStringLiteral("18446744073709551616"), QString()}) {
        SCOPED_TRACE(id.toStdString());
        ui::MixProgressHUD::clearRecords();
        open(QStringLiteral("S30022"), {{QStringLiteral("contact"), kit::wrap(patient(id, 1))}});
        ASSERT_TRUE(tap(QStringLiteral("保存")));
        EXPECT_TRUE(shown(QStringLiteral("保存失败")));
        goBack();
        auto contact = patient(id);
        // Opened without openDetail, so the test does not wait for a detail answer to such an id.
        open(QStringLiteral("S30005"), {{QStringLiteral("contact"), kit::wrap(contact)}});
        auto* page = screenAs<ContDetailViewController>();
        ASSERT_NE(page, nullptr);
        // Called directly, so the check does not depend on whether the button is visible for this
        // contact.
        page->setDefaultClicked();
        EXPECT_TRUE(shown(QStringLiteral("设置默认就诊人失败")));
        goBack();
    }
    // Checked once at the end, as it covers both pages and all three ids.
    EXPECT_EQ(sent(kUpdate), 0);
}

TEST_F(DetailAndEditTest, TheAgePageMovesTheBirthYearAndRefusesWhatItCannotUse) {
    struct Case {
        QString birthday;
        QString typed;
        QString sends;     // empty: nothing sent
        QString message;
    };
    // The recorded age is 35, so typing 40 moves the birth year back by 5, from 1980 to 1975.
    // Typing 35 changes nothing but is still sent. A birthday that is not in the form
    // year-month-day leaves nothing to calculate from and is refused, even though the age typed is
    // valid.
    const QList<Case> cases = {
        {QStringLiteral("1980-05-17"), QStringLiteral("40"), QStringLiteral("1975-05-17"), QStringLiteral("更新成功！")},
        {QStringLiteral("1980-05-17"), QStringLiteral("35"), QStringLiteral("1980-05-17"), QStringLiteral("更新成功！")},
        {QStringLiteral("1980-05-17"), QString(), QString(), QStringLiteral("年龄不能为空!")},
        {QStringLiteral("1980-05-17"), QStringLiteral("abc"), QString(), QStringLiteral("请填写0到150之间的年龄")},
        {QStringLiteral("1980-05-17"), QStringLiteral("151"), QString(), QStringLiteral("请填写0到150之间的年龄")},
        {QStringLiteral("1980-05-17"), QStringLiteral("4 0"), QString(), QStringLiteral("请填写0到150之间的年龄")},
        {QStringLiteral("1980/05/17"), QStringLiteral("40"), QString(), QStringLiteral("出生日期有误，无法修改年龄")},
        {QStringLiteral("1980"), QStringLiteral("40"), QString(), QStringLiteral("出生日期有误，无法修改年龄")},
        {QString(), QStringLiteral("40"), QString(), QStringLiteral("出生日期有误，无法修改年龄")},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    int requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.birthday + QLatin1Char('/') + c.typed).toStdString());
        ui::MixProgressHUD::clearRecords();
        auto contact = patient(QStringLiteral("3002"));
        contact->birthday = c.birthday;
        open(QStringLiteral("S30005"));
        open(QStringLiteral("S30026"), {{QStringLiteral("contact"), kit::wrap(contact)}});
        auto* page = screenAs<ChangeContactAgeViewController>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->ageTextField()->text(), QStringLiteral("35"));
        // The field starts with the recorded age, as just checked. Without emptying it, the case
        // with nothing typed would save 35.
        kit::test::clearText(page->ageTextField());
        if (!c.typed.isEmpty()) {
            ASSERT_TRUE(type(QStringLiteral("请输入年龄"), c.typed));
        }
        ASSERT_TRUE(tap(QStringLiteral("保存")));
        if (c.sends.isEmpty()) {
            EXPECT_TRUE(shown(c.message));
            EXPECT_EQ(sent(kUpdate), requests);
            // A refused entry keeps the page open for another try.
            EXPECT_EQ(topPageId(), QStringLiteral("S30026"));
            continue;
        }
        ASSERT_TRUE(waitUntilSent(kUpdate, ++requests));
        EXPECT_EQ(lastBody(kUpdate).value(QStringLiteral("birthday")).toString(), c.sends);
        EXPECT_EQ(lastBody(kUpdate).value(QStringLiteral("id")).toString(), QStringLiteral("3002"));
        EXPECT_TRUE(shown(c.message));
        // No time is advanced here: unlike the sex page, this one returns as soon as the answer is
        // handled.
        EXPECT_EQ(topPageId(), QStringLiteral("S30005"));
    }
    // A refused change still returns.
    fault(kUpdate, QStringLiteral("flag"), {{QStringLiteral("once"), true}});
    open(QStringLiteral("S30005"));
    open(QStringLiteral("S30026"), {{QStringLiteral("contact"), kit::wrap(patient(QStringLiteral("3002")))}});
    screenshot(QStringLiteral("S30026-age"));
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    ASSERT_TRUE(waitUntilSent(kUpdate, ++requests));
    EXPECT_TRUE(shown(QStringLiteral("更新失败")));
    EXPECT_EQ(topPageId(), QStringLiteral("S30005"));
}

// The new year is birth year plus recorded age minus typed age: 1980 + 35 - 0 = 2015. The recorded
// age is used and not today's date, so the results do not depend on when the test runs. An empty
// result means refused: month 13, a two-digit year, or a year that falls below 1, as in 5 + 0 - 10
// = -5.
TEST(ChangedBirthday, MovesTheYearAndKeepsMonthAndDay) {
    struct Case {
        const char* birthday;
        qint64 recorded, typed;
        const char* expected;
    };
    const Case cases[] = {
        {"1980-05-17", 35, 40, "1975-05-17"},
        {"1980-05-17", 35, 0, "2015-05-17"},
        {"1980-02-29", 30, 31, "1979-02-28"},   // no 29 February in 1979
        {"2000-02-29", 10, 6, "2004-02-29"},
        {"1980-13-01", 1, 1, ""},
        {"80-05-17", 1, 1, ""},
        {"0005-01-01", 0, 10, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeContactAgeViewController::changedBirthday(QString::fromLatin1(c.birthday), c.recorded, c.typed),
                  QString::fromLatin1(c.expected))
            << c.birthday << " " << c.typed;
}

// The largest signed 64-bit number is accepted and the next one is refused, so nothing can wrap
// round. A refusal is an empty optional and not 0, which keeps it apart from a number.
TEST(PatientNumber, TakesOnlyWholeNumbersInRange) {
    EXPECT_EQ(patients::patientNumber(QStringLiteral("3002")), 3002);
    EXPECT_EQ(patients::patientNumber(QStringLiteral("9223372036854775807")), Q_INT64_C(9223372036854775807));
    EXPECT_EQ(patients::patientNumber(QVariant(qint64(42))), 42);
    // Some of these would pass a plain conversion: true, for example, becomes 1. Signs, blanks,
    // exponents and fractions are refused as well, so only plain digits count as an id in text.
    for (const QVariant& bad : {QVariant(QStringLiteral("9223372036854775808")), QVariant(QStringLiteral("12a")),
                                QVariant(QStringLiteral("")), QVariant(QStringLiteral("1e3")), QVariant(QStringLiteral("+5")),
                                QVariant(QStringLiteral(" 7")), QVariant(2.5), QVariant(), QVariant(true)})
        EXPECT_FALSE(patients::patientNumber(bad).has_value()) << bad.toString().toStdString();
}

TEST_F(DetailAndEditTest, CompletingAPatientChecksEveryFieldBeforeSending) {
    struct Case {
        const char* what;
        QString name, card, mobile, sex, message;
    };
    const QString name = QStringLiteral("吴刚");
    const QString card = QStringLiteral("110105198003120016");
    const QString mobile = QStringLiteral("03912345678");   // any first digit
    // Each case spoils one field and leaves the others valid, so the message shows which check
    // refused it. For the card 110105198003120016 the weighted sum is 149, remainder 6 by 11,
    // which calls for the last digit 6; ending in 1 it is wrong. The card with the birth date
    // 2090-01-01 has a correct check digit, so only its date can be the reason.
    const QList<Case> cases = {
        {"Latin letter", QStringLiteral("吴a"), card, mobile, QStringLiteral("男"), QStringLiteral("请填写正确的中文姓名")},
        {"blank in the name", QStringLiteral("吴 刚"), card, mobile, QStringLiteral("男"), QStringLiteral("请填写正确的中文姓名")},
        {"wrong check digit", name, QStringLiteral("110105198003120011"), mobile, QStringLiteral("男"),
         QStringLiteral("请填写正确的身份证号")},
        {"future birth", name, QStringLiteral("110101209001011233"), mobile, QStringLiteral("男"),
         QStringLiteral("请填写正确的身份证号")},
        {"short mobile", name, card, QStringLiteral("1391234567"), QStringLiteral("男"), QStringLiteral("请填写正确的手机号码")},
        {"no sex", name, card, mobile, QString(), QStringLiteral("请选择性别")},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    auto contact = patient(QStringLiteral("3003"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::MixProgressHUD::clearRecords();
        open(QStringLiteral("S30027"), {{QStringLiteral("contact"), kit::wrap(contact)}});
        ASSERT_TRUE(type(QStringLiteral("请输入真实姓名"), c.name));
        ASSERT_TRUE(type(QStringLiteral("请输入身份证号码"), c.card));
        ASSERT_TRUE(type(QStringLiteral("请输入手机号码"), c.mobile));
        // The sex is picked from a sheet and not typed. Skipping this leaves the field empty for
        // the last case.
        if (!c.sex.isEmpty()) {
            ASSERT_TRUE(tapOnField(QStringLiteral("请选择性别")));
            ASSERT_TRUE(chooseInSheet(c.sex));
        }
        ASSERT_TRUE(tap(QStringLiteral("保存")));
        EXPECT_TRUE(shown(c.message));
        goBack();
    }
    // Covers all the rounds above: each was stopped on the page.
    EXPECT_EQ(sent(kUpdate), 0);

    // Puts the patient list underneath, to see where the page returns after a successful update.
    open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
    open(QStringLiteral("S30027"), {{QStringLiteral("contact"), kit::wrap(contact)}});
    ASSERT_TRUE(type(QStringLiteral("请输入真实姓名"), name));
    ASSERT_TRUE(type(QStringLiteral("请输入身份证号码"), QStringLiteral("110105800312001")));   // 15 digits, sent as typed
    ASSERT_TRUE(type(QStringLiteral("请输入手机号码"), mobile));
    ASSERT_TRUE(tapOnField(QStringLiteral("请选择性别")));
    ASSERT_TRUE(chooseInSheet(QStringLiteral("女")));
    ASSERT_TRUE(tapOnField(QStringLiteral("请选择性别")));
    ASSERT_TRUE(chooseInSheet(QStringLiteral("取消")));   // keeps 女
    screenshot(QStringLiteral("S30027-filled"));
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    ASSERT_TRUE(waitUntilSent(kUpdate, 1));
    const QVariantMap body = lastBody(kUpdate);
    EXPECT_EQ(body.value(QStringLiteral("id")).toString(), QStringLiteral("3003"));
    EXPECT_EQ(body.value(QStringLiteral("cardNo")).toString(), QStringLiteral("110105800312001"));
    // The contact passed in has sex 1, so 2 can only come from the choice made in the sheet.
    EXPECT_EQ(body.value(QStringLiteral("sex")).toInt(), 2);
    EXPECT_TRUE(shown(QStringLiteral("更新成功")));
    EXPECT_EQ(topPageId(), QStringLiteral("S30004"));
    // Opened again, it starts empty and wants a sex.
    ui::MixProgressHUD::clearRecords();
    open(QStringLiteral("S30027"), {{QStringLiteral("contact"), kit::wrap(contact)}});
    // The contact handed over carries a name and sex 1, but neither may be taken into the form.
    EXPECT_EQ(fieldText(QStringLiteral("请选择性别")), QString());
    EXPECT_EQ(fieldText(QStringLiteral("请输入真实姓名")), QString());
}

TEST_F(DetailAndEditTest, TheMobilePage) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // The account has the same mobile as the contacts made by patient(). This is what later brings
    // up the offer to change the account's number too.
    setProfile(QStringLiteral("13922220002"), QStringLiteral("0"));
    const QString field = QStringLiteral("请输入新手机号");
    open(QStringLiteral("S30005"));
    open(QStringLiteral("S30017"), {{QStringLiteral("contact"), kit::wrap(patient(QStringLiteral("3001"), 1, 1))}});
    auto* page = screenAs<VerifyMobileViewController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->lblTips()->text(), VerifyMobileViewController::holderTip());
    // A twelfth character is refused; a longer paste into the empty field is
    // taken whole and then refused on submit.
    ASSERT_TRUE(type(field, QStringLiteral("139111122223")));
    EXPECT_EQ(fieldText(field), QStringLiteral("13911112222"));
    kit::test::clearText(page->txtMobile());
    QApplication::clipboard()->setText(QStringLiteral("13911112222333"));
    // The key event has to reach the line edit inside the field, because that is the widget that
    // handles pasting.
    auto* input = page->txtMobile()->findChild<QLineEdit*>();
    ASSERT_NE(input, nullptr);
    input->setFocus();
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(input, &paste);
    // Stops the test if the paste was cut or did not arrive; the submit below would then not be
    // testing a number that is too long.
    ASSERT_EQ(fieldText(field), QStringLiteral("13911112222333"));
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    EXPECT_TRUE(shown(QStringLiteral("手机号格式不正确")));
    EXPECT_EQ(sent(kUpdate), 0);

    // Relations other than 1 get the tip for other patients. The last page opened here, with
    // relation 7, stays on top and is used for the next submits.
    for (int relation : {2, 3, 4, 7}) {
        open(QStringLiteral("S30005"));
        open(QStringLiteral("S30017"), {{QStringLiteral("contact"), kit::wrap(patient(QStringLiteral("3002"), 1, relation))}});
        EXPECT_EQ(screenAs<VerifyMobileViewController>()->lblTips()->text(), VerifyMobileViewController::otherTip());
        EXPECT_EQ(fieldText(field), QString());
    }
    screenshot(QStringLiteral("S30017-mobile"));
    // Refused without a message: the page stays with the number.
    fault(kUpdate, QStringLiteral("flag"), {{QStringLiteral("once"), true}});
    ASSERT_TRUE(type(field, QStringLiteral("13711112222")));
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    ASSERT_TRUE(waitUntilSent(kUpdate, 1));
    advance(0.4);
    EXPECT_TRUE(shown(QStringLiteral("手机号修改失败")));
    EXPECT_EQ(topPageId(), QStringLiteral("S30017"));
    EXPECT_EQ(fieldText(field), QStringLiteral("13711112222"));
    // The old number is the account's: the offer to change that too.
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    ASSERT_TRUE(waitUntilSent(kUpdate, 2));
    advance(0.4);
    EXPECT_TRUE(shown(QStringLiteral("手机号修改成功")));
    EXPECT_TRUE(alertText().contains(QStringLiteral("是否同时更新您账号的绑定手机号？")));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("现在就去")));
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30025"));
    // Another patient's number: straight back.
    open(QStringLiteral("S30005"));
    auto other = patient(QStringLiteral("3002"));
    // Unlike the account's 13922220002, so this change must not bring up the offer.
    other->mobile = QStringLiteral("13711112222");
    open(QStringLiteral("S30017"), {{QStringLiteral("contact"), kit::wrap(other)}});
    ASSERT_TRUE(type(field, QStringLiteral("13711113333")));
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    ASSERT_TRUE(waitUntilSent(kUpdate, 3));
    advance(0.4);
    // The missing alert and the direct return belong together: with the offer open, the page would
    // wait for an answer first.
    EXPECT_TRUE(alertText().isEmpty());
    EXPECT_EQ(topPageId(), QStringLiteral("S30005"));
}
