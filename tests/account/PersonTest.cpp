// The account holder's own data (S30008) against the sandbox: the profile is
// loaded, filled fields are locked, the sex is chosen from a sheet, the checks
// run in order, a save goes back and makes the home page reload the profile;
// failures say why and keep the values. The one-field edit page hands its
// value back.

#include "AccountScreenTest.h"

#include "account/PersonViewController.h"
#include "app/PageManager.h"
#include "session/Profile.h"
#include "session/UserCenter.h"

#include "kit/foundation/Value.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Button.h"

namespace {

const QString kGet = QStringLiteral("/user/profile/getinfo.json");
const QString kUpdateInfo = QStringLiteral("/user/profile/updateinfo.json");
const QString kUnverifiedMobile = QStringLiteral("13800000004");
// The last digit is the matching check digit; the same number ending in 4 is used below as a badly
// formed one.
const QString kIdCard = QStringLiteral("110101199003071233");

// Tests reach the page through openLoaded, which leaves it on top with its own load answered.
// Fields are addressed by row: 0 is the name, 1 the sex, 2 the ID card and 3 the mobile number.
// The sex is set through chooseSex, the others are typed, and save() waits for the back-end's
// answer.
class PersonTest : public AccountScreenTest {
protected:
    PersonViewController* page() const { return screenAs<PersonViewController>(); }
    // When another page is on top the result is a marker text, so a comparison fails with a
    // readable message instead of using a null page.
    QString value(int row) const { return page() ? page()->field(row)->text() : QStringLiteral("<not the page>"); }
    // Also false when another page is on top, so a locked field is best checked together with its
    // value.
    bool editable(int row) const { return page() && page()->field(row)->isEnabled(); }
    // Opens the page from the centre, as the patient list's check would.
    void openLoaded(const QString& account) {
        ASSERT_TRUE(signIn(account, seededPassword()));
        // The home page loads the profile of a new sign-in first.
        advance(1.5);
        // The page under test asks for the same path as the home page. Waiting for the stored
        // profile and then letting the network settle keeps the home page's load out of the count
        // taken below.
        ASSERT_TRUE(waitUntil([] { return session::UserCenter::shareCenter().profile() != nullptr; }));
        letTheNetworkRun(200);
        // The centre lies beneath the page and is where a successful save returns to.
        open(QStringLiteral("S10054"));
        const int before = int(requests(kGet).size());
        // The page loads the profile even with needReload false, which is why one more request is
        // awaited.
        open(QStringLiteral("S30008"), {{"needReload", false}});
        ASSERT_TRUE(waitForAnswer(kGet, before + 1));
        ASSERT_TRUE(page());
    }
    // Finds the row by object name, opens the sheet and presses the button titled `choice`, which
    // may also be "取消". The pause at the end lets the sheet close before the next tap.
    void chooseSex(const QString& choice) {
        kit::Button* row = nullptr;
        for (kit::Button* b : kit::test::findViews<kit::Button>())
            if (b->objectName() == QLatin1String("personSexRow")) row = b;
        ASSERT_TRUE(row && kit::test::tap(row));
        kit::ActionSheet* sheet = kit::ActionSheet::topSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), QStringLiteral("请选择性别"));
        ASSERT_TRUE(sheet->clickButton(choice));
        advance(0.5);
    }
    // True means that an answer came, not that the data was saved; a refused or dropped request
    // counts too. It is false when the button takes no tap, and it would not succeed for input the
    // page refuses, as nothing is sent then.
    bool save() {
        const int before = int(requests(kUpdateInfo).size());
        if (!tap(QStringLiteral("保存"))) return false;
        return waitForAnswer(kUpdateInfo, before + 1);
    }
};

TEST_F(PersonTest, CompletesMissingDataAndTheHomePageReloadsTheProfile) {
    openLoaded(kUnverifiedMobile);
    EXPECT_EQ(title(), QStringLiteral("本人信息"));
    EXPECT_EQ(value(3), kUnverifiedMobile);
    EXPECT_FALSE(editable(3));
    EXPECT_TRUE(editable(0));
    EXPECT_TRUE(editable(2));
    EXPECT_EQ(value(1), QString());
    screenshot(QStringLiteral("S30008-loaded"));

    // The checks, in order; nothing is sent for any of them.
    const struct {
        // The rows build on each other. The sex is still unset in the first three, which shows
        // that the name is checked before it; the fourth row sets it and the fifth keeps it.
        // Moving the fourth row up would make the "请选择性别" row fail.
        QString name, idCard, shown;
        const char* sex;
    } cases[] = {
        {QString(), kIdCard, QStringLiteral("姓名不能为空"), nullptr},
        {QStringLiteral("Tom"), kIdCard, QStringLiteral("姓名必须为汉字"), nullptr},
        {QStringLiteral("王小明"), kIdCard, QStringLiteral("请选择性别"), nullptr},
        {QStringLiteral("王小明"), QString(), QStringLiteral("身份证不能为空"), "女"},
        {QStringLiteral("王小明"), QStringLiteral("110101199003071234"), QStringLiteral("身份证格式错误"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        if (c.sex) chooseSex(QString::fromUtf8(c.sex));
        ASSERT_TRUE(retype(QStringLiteral("请输入真实的姓名"), c.name));
        ASSERT_TRUE(retype(QStringLiteral("请输入真实的身份证号"), c.idCard));
        ASSERT_TRUE(tap(QStringLiteral("保存")));
        EXPECT_EQ(lastToast(), c.shown);
    }
    letTheNetworkRun(200);
    EXPECT_TRUE(requests(kUpdateInfo).isEmpty());
    // The refusals have not reset the sex chosen in the fourth row.
    EXPECT_EQ(value(1), QStringLiteral("女"));

    // Only the ID card needs correcting: the name and sex are still those of the last row.
    ASSERT_TRUE(retype(QStringLiteral("请输入真实的身份证号"), kIdCard));
    ASSERT_TRUE(save());
    // The mobile number is asked for but never sent.
    EXPECT_EQ(sentBody(kUpdateInfo), (QVariantMap{{"name", QStringLiteral("王小明")}, {"sex", 2}, {"identityNo", kIdCard}, {"healthCard", ""}}));
    EXPECT_EQ(lastToast(), QStringLiteral("修改成功"));
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S10054"));
    // The broadcast makes the home page load the profile again.
    advance(1.5);
    // The reload finishes at its own pace, so the stored profile is polled. It is tested for null
    // first, and 2 is the value sent for "女".
    ASSERT_TRUE(waitUntil([] {
        const auto p = session::UserCenter::shareCenter().profile();
        return p && p->userName == QStringLiteral("王小明") && kit::intValue(p->sex) == 2;
    }));
}

TEST_F(PersonTest, FilledFieldsAreLockedAndOnlyTheSexChanges) {
    openLoaded(seededAccount());
    EXPECT_FALSE(editable(0));
    EXPECT_FALSE(editable(2));
    EXPECT_FALSE(editable(3));
    EXPECT_FALSE(value(0).isEmpty());
    const QString before = value(1);
    // Picks the opposite of the current value, so the comparison below means something whichever
    // sex the account was seeded with.
    chooseSex(before == QStringLiteral("男") ? QStringLiteral("女") : QStringLiteral("男"));
    EXPECT_NE(value(1), before);
    // Cancel changes nothing.
    const QString chosen = value(1);
    chooseSex(QStringLiteral("取消"));
    EXPECT_EQ(value(1), chosen);
    screenshot(QStringLiteral("S30008-verified"));
}

TEST_F(PersonTest, FailedSavesSayWhyAndKeepTheValues) {
    openLoaded(kUnverifiedMobile);
    chooseSex(QStringLiteral("男"));
    ASSERT_TRUE(retype(QStringLiteral("请输入真实的姓名"), QStringLiteral("王小明")));
    ASSERT_TRUE(retype(QStringLiteral("请输入真实的身份证号"), kIdCard));
    // Broken replies all give the general text. A refusal shows the back-end's own message when
    // there is one and "修改失败" when there is none.
    const struct {
        const char* what;
        QString kind;
        QVariantMap more;
        QString shown;
    } cases[] = {
        {"500", "status", {}, QStringLiteral("请求失败")},
        {"not JSON", "unparsable", {}, QStringLiteral("请求失败")},
        {"dropped", "drop", {}, QStringLiteral("请求失败")},
        {"refused", "flag", {{"message", QStringLiteral("身份证号码不正确")}}, QStringLiteral("身份证号码不正确")},
        {"refused without message", "flag", {}, QStringLiteral("修改失败")},
    };
    const QString name = value(0);
    // The form is filled once, before the loop. Each save therefore also relies on the previous
    // failure having kept the values, since an emptied field would be refused without a request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearFaults();
        fault(kUpdateInfo, c.kind, c.more);
        ASSERT_TRUE(save());
        // A successful save is back at the centre after 0.5 s, so 0.6 s is enough to see that a
        // failed one stays.
        advance(0.6);
        EXPECT_EQ(lastToast(), c.shown);
        EXPECT_EQ(topPageId(), QStringLiteral("S30008"));
        EXPECT_EQ(value(0), name);
    }
    // A failed load keeps what the page showed.
    clearFaults();
    fault(kGet, "status");
    open(QStringLiteral("S10054"));
    // Counted after the centre is open, so that the wait below is for the load the page itself
    // makes.
    const int loads = int(requests(kGet).size());
    open(QStringLiteral("S30008"), {{"needReload", true}});
    ASSERT_TRUE(waitForAnswer(kGet, loads + 1));
    advance(0.5);
    EXPECT_EQ(value(0), name);
}

TEST_F(PersonTest, OneFieldEditPageHandsTheValueBack) {
    openLoaded(kUnverifiedMobile);
    // Opens the edit page for `type` over the profile, types `text` and
    // taps "完成".
    auto editAndReturn = [this](const QString& type, const QString& text) {
        // The edit page is pushed onto the current stack without animation, over the profile page
        // that has to receive its value.
        auto edit = std::make_shared<ModifiedViewController>();
        edit->setParameters({{"needReload", true}, {"modifyType", type}});
        app::PageManager::shareInstance()->curStack()->pushViewController(edit, false);
        advance(1);
        EXPECT_EQ(edit->title(), QStringLiteral("修改") + type);
        // The hint and the refusal of empty input are tried for the name only. The refused "完成"
        // leaves the edit page open, so the typing below continues on it.
        if (type == QStringLiteral("姓名")) {
            EXPECT_TRUE(seesText(QStringLiteral("为了准确预约，请填写就诊人的真实信息")));
            screenshot(QStringLiteral("ModifiedViewController-name"));
            EXPECT_TRUE(tap(QStringLiteral("完成")));
            EXPECT_EQ(lastToast(), QStringLiteral("请正确输入内容"));
        }
        EXPECT_TRUE(kit::test::typeText(edit->firstTextField(), text));
        EXPECT_TRUE(tap(QStringLiteral("完成")));
        advance(1);
    };
    // Each type fills its own field, shown and locked like a loaded value;
    // another type changes nothing.
    const struct {
        QString type, text;
        int row;
    } cases[] = {
        {QStringLiteral("姓名"), QStringLiteral("李四"), 0},
        {QStringLiteral("身份证"), kIdCard, 2},
        {QStringLiteral("手机号码"), QStringLiteral("13900001111"), 3},
        {QStringLiteral("性别"), QStringLiteral("女"), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // Taken before the edit page opens, to compare all four rows afterwards. For the name, row
        // 0 must hold the new text and rows 1 to 3 their old ones; with -1 no row matches and all
        // four must be unchanged.
        const QString shown[4] = {value(0), value(1), value(2), value(3)};
        editAndReturn(c.type, c.text);
        ASSERT_EQ(topPageId(), QStringLiteral("S30008"));
        EXPECT_EQ(topParameters(), (QVariantMap{{"modifyContent", c.text}, {"modifyType", c.type}}));
        for (int row = 0; row < 4; ++row) EXPECT_EQ(value(row), row == c.row ? c.text : shown[row]) << "row " << row;
        // The lock is only checked where a field was filled, as -1 is not a row of the page.
        if (c.row >= 0) {
            EXPECT_FALSE(editable(c.row));
        }
    }
    screenshot(QStringLiteral("S30008-returned"));

    // The values handed back are the ones saved.
    chooseSex(QStringLiteral("男"));
    ASSERT_TRUE(save());
    EXPECT_EQ(sentBody(kUpdateInfo), (QVariantMap{{"name", QStringLiteral("李四")}, {"sex", 1}, {"identityNo", kIdCard}, {"healthCard", ""}}));
    EXPECT_EQ(lastToast(), QStringLiteral("修改成功"));
}

} // namespace
