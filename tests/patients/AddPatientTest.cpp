// Adding a patient: the checks of what was typed, the birthday sent, the
// default flag, the step to the card page and the replies that go wrong.

#include "PatientsFixture.h"

#include "patients/AddContactViewController.h"

using namespace patientstest;

namespace {

// The tests pick a field by these texts, passing them to type(), field(), tapOnField() or
// fieldText(), so they have to follow the form's own wording, spaces included.
const QString kName = QStringLiteral("姓名    请输入真实姓名，不可修改");
const QString kIdCard = QStringLiteral("身份证   请输入真实身份证，不可修改");
const QString kMobile = QStringLiteral("手机号   预约相关信息会发送至就诊人手机");
const QString kSex = QStringLiteral("性别   必填");
const QString kAge = QStringLiteral("年龄   必填");
const QString kAddPath = QStringLiteral("/patient/add.json");

// Born 12 March 1980.
const QString kGoodIdCard = QStringLiteral("110105198003120016");

// Subtracts calendar years only and ignores the month: for someone born in March 1980, a clock in
// January 2025 already gives 45. Taking the year from the kit clock keeps the typed age in step
// with the card as time passes.
int yearsSince(int year) { return kit::currentDateTime().date().year() - year; }

// A set of answers the page accepts as it stands. A test changes only the member it is about; an
// empty member means that field is left untouched.
struct Form {
    QString name = QStringLiteral("陈红");
    QString idCard = kGoodIdCard;
    QString mobile = QStringLiteral("13712345678");
    QString sex = QStringLiteral("女");
    QString age = QString::number(yearsSince(1980));
};

} // namespace

class AddPatientTest : public PatientsTest {
protected:
    // Enters the answers in the page on top, which must already be open. Sex is picked from a
    // sheet, not typed, so its field has to be tapped first to bring the sheet up. A failed ASSERT
    // in here ends only this helper, and the calling test runs on.
    void fill(const Form& form) {
        if (!form.name.isEmpty()) {
            ASSERT_TRUE(type(kName, form.name));
        }
        if (!form.idCard.isEmpty()) {
            ASSERT_TRUE(type(kIdCard, form.idCard));
        }
        if (!form.mobile.isEmpty()) {
            ASSERT_TRUE(type(kMobile, form.mobile));
        }
        if (!form.sex.isEmpty()) {
            ASSERT_TRUE(tapOnField(kSex));
            ASSERT_TRUE(chooseInSheet(form.sex));
        }
        if (!form.age.isEmpty()) {
            ASSERT_TRUE(type(kAge, form.age));
        }
    }
    // Saving takes two steps: the button raises an alert, and the request follows from confirming
    // it. The alert comes up only for input that passed the checks, so this helper is for valid
    // forms.
    void saveAndConfirm() {
        ASSERT_TRUE(tap(QStringLiteral("保存")));
        ASSERT_TRUE(pressAlertButton(QStringLiteral("确认保存")));
    }
};

TEST_F(AddPatientTest, RefusesBadInputWithItsMessageAndSendsNothing) {
    struct Case {
        const char* what;
        Form form;
        QString message;
    };
    // Starts from a valid form and changes one thing, so the expected message can only come from
    // that change.
    auto with = [](auto change) {
        Form f;
        change(f);
        return f;
    };
    // The 18-digit cards with a bad date or region still carry a right check digit, so the check
    // digit cannot be what refuses them. For 11010119990229123X the weighted sum of the first 17
    // digits is 222, and 222 mod 11 is 2, which stands for X. The wrong check digit case is
    // kGoodIdCard with its last 6 turned into 1.
    const QList<Case> cases = {
        {"no name", with([](Form& f) { f.name.clear(); }), QStringLiteral("请填写真实姓名")},
        {"no ID card", with([](Form& f) { f.idCard.clear(); }), QStringLiteral("请填写真实身份证号码")},
        {"no mobile", with([](Form& f) { f.mobile.clear(); }), QStringLiteral("请填写真实电话")},
        {"wrong check digit", with([](Form& f) { f.idCard = QStringLiteral("110105198003120011"); }),
         QStringLiteral("身份证号码格式不正确")},
        {"29 February 1999", with([](Form& f) { f.idCard = QStringLiteral("11010119990229123X"); }),
         QStringLiteral("身份证号码格式不正确")},
        {"born in 2090", with([](Form& f) { f.idCard = QStringLiteral("110101209001011233"); }),
         QStringLiteral("身份证号码格式不正确")},
        {"15 digits, 30 February", with([](Form& f) { f.idCard = QStringLiteral("110105800230001"); }),
         QStringLiteral("身份证号码格式不正确")},
        {"unknown region", with([](Form& f) { f.idCard = QStringLiteral("99010519800312001X"); }),
         QStringLiteral("身份证号码格式不正确")},
        {"17 characters", with([](Form& f) { f.idCard = kGoodIdCard.left(17); }), QStringLiteral("身份证号码格式不正确")},
        {"10-digit mobile", with([](Form& f) { f.mobile = QStringLiteral("1371234567"); }),
         QStringLiteral("电话号码格式不正确")},
        {"mobile with a letter", with([](Form& f) { f.mobile = QStringLiteral("1371234567a"); }),
         QStringLiteral("电话号码格式不正确")},
        {"12-digit mobile", with([](Form& f) { f.mobile = QStringLiteral("137123456789"); }),
         QStringLiteral("电话号码格式不正确")},
        {"no sex", with([](Form& f) { f.sex.clear(); }), QStringLiteral("请选择您的性别")},
        {"no age", with([](Form& f) { f.age.clear(); }), QStringLiteral("请填写年龄")},
        {"age the card contradicts", with([](Form& f) { f.age = QString::number(yearsSince(1980) + 5); }),
         QStringLiteral("年龄与身份证号码不符")},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new page for each case, so nothing typed for the case before is left in the fields.
        open(QStringLiteral("S30006"), {{QStringLiteral("contactList"), QVariantList()}});
        // Several cases expect the same message; without clearing, one shown for an earlier case
        // would satisfy this one.
        ui::MixProgressHUD::clearRecords();
        fill(c.form);
        ASSERT_TRUE(tap(QStringLiteral("保存")));
        EXPECT_TRUE(shown(c.message));
        // Bad input is refused before the confirmation alert, not after it.
        EXPECT_TRUE(alertText().isEmpty());
        goBack();
    }
    // Counted once after the loop, so it covers all the cases together.
    EXPECT_EQ(sent(kAddPath), 0);
}

TEST_F(AddPatientTest, SendsTheBirthDateOfTheCardAndAcceptsAValid15DigitCard) {
    ASSERT_TRUE(signInAs(smallAccount()));
    open(QStringLiteral("S30014"));
    Form form;
    // Digits 7 to 12 are 800312, a two-digit year with month and day, which is sent as the
    // birthday 1980-03-12. The card number itself goes out as typed, not lengthened to 18 digits.
    form.idCard = QStringLiteral("110105800312001");   // 15 digits, born 1980-03-12
    fill(form);
    screenshot(QStringLiteral("S30014-add"));
    saveAndConfirm();
    ASSERT_TRUE(waitForAnswer(kAddPath));
    const QVariantMap body = lastBody(kAddPath);
    EXPECT_EQ(body.value(QStringLiteral("birthday")).toString(), QStringLiteral("1980-03-12"));
    EXPECT_EQ(body.value(QStringLiteral("cardNo")).toString(), form.idCard);
    EXPECT_EQ(body.value(QStringLiteral("sex")).toInt(), 2);
    // The form's 女 travels as 2, and it has to be a JSON number: toInt() above would also accept
    // the text "2", so the type is checked separately.
    EXPECT_EQ(lastBodyTypes(kAddPath).value(QStringLiteral("sex")), QStringLiteral("number"));
    // From the picker: the default box is offered, left unticked, and the
    // card page learns where the patient came from.
    EXPECT_EQ(body.value(QStringLiteral("isDefault")).toInt(), 0);
    // The step to the card page comes a moment after the reply, so the clock has to move before
    // the top page is checked.
    advance(0.5);
    ASSERT_EQ(topPageId(), QStringLiteral("S30028"));
    EXPECT_TRUE(topScreen()->parameters().value(QStringLiteral("selectModel")).toBool());
}

TEST_F(AddPatientTest, TheAccountsFirstPatientBecomesTheDefaultOne) {
    ASSERT_TRUE(signInAs(emptyAccount()));
    open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/patient/list.json")));
    EXPECT_TRUE(seesText(QStringLiteral("已添加0位就诊人，还能添加6位就诊人")));
    screenshot(QStringLiteral("S30004-empty"));
    ASSERT_TRUE(tap(QStringLiteral("添加")));
    ASSERT_EQ(topPageId(), QStringLiteral("S30006"));
    auto* page = screenAs<AddContactViewController>();
    ASSERT_NE(page, nullptr);
    // With no patient on the account there is nothing to choose, so the default box is hidden and
    // the request below carries isDefault 1 by itself.
    EXPECT_FALSE(page->defaultControlShown());
    fill(Form());
    saveAndConfirm();
    ASSERT_TRUE(waitForAnswer(kAddPath));
    EXPECT_EQ(lastBody(kAddPath).value(QStringLiteral("isDefault")).toInt(), 1);
    advance(0.5);
    ASSERT_EQ(topPageId(), QStringLiteral("S30028"));
    // The list was opened with selectMode false, and the card page gets false here; opened from
    // the picker, as in the test before, it gets true.
    EXPECT_FALSE(topScreen()->parameters().value(QStringLiteral("selectModel")).toBool());
}

TEST_F(AddPatientTest, SuccessWithoutAnIdEmptiesTheFormAndGoesBackSoNoSecondSaveAddsItAgain) {
    ASSERT_TRUE(signInAs(smallAccount()));
    open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/patient/list.json")));
    ASSERT_TRUE(tap(QStringLiteral("添加")));
    // A reply that reports success but carries no id leaves no card page to go to. It is given
    // once, so a second request would get the server's ordinary answer and show up in the count at
    // the end.
    fault(kAddPath, QStringLiteral("reply"),
          {{QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                                                 {QStringLiteral("flag"), QStringLiteral("0")}}},
           {QStringLiteral("once"), true}});
    fill(Form());
    saveAndConfirm();
    ASSERT_TRUE(waitForAnswer(kAddPath));
    EXPECT_TRUE(shown(QStringLiteral("添加成功")));
    EXPECT_EQ(fieldText(kName), QString());
    EXPECT_EQ(fieldText(kIdCard), QString());
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30004"));
    EXPECT_EQ(sent(kAddPath), 1);
}

TEST_F(AddPatientTest, TwoQuickConfirmationsSendOneRequest) {
    ASSERT_TRUE(signInAs(smallAccount()));
    open(QStringLiteral("S10023"));
    // The delay keeps the first request open long enough for the second tap to fall within it.
    fault(kAddPath, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 400}, {QStringLiteral("once"), true}});
    fill(Form());
    saveAndConfirm();
    // While the first is under way the button does nothing.
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    // No alert means the second save stopped at the button, before there was anything to confirm.
    EXPECT_TRUE(alertText().isEmpty());
    ASSERT_TRUE(waitForAnswer(kAddPath));
    EXPECT_EQ(sent(kAddPath), 1);
}

TEST_F(AddPatientTest, ARefusedOrFailedAddShowsItsReasonAndKeepsTheForm) {
    // The kind and the further values go to fault() as they are; the message is what the user
    // should then read. A reason sent by the server is shown word for word, and the other cases
    // fall back on a general text.
    struct Case {
        const char* what;
        QString kind;
        QVariantMap more;
        QString message;
    };
    const QList<Case> cases = {
        {"server error", QStringLiteral("status"), {{QStringLiteral("status"), 500}}, QStringLiteral("请求失败")},
        {"not JSON", QStringLiteral("unparsable"), {}, QStringLiteral("请求失败")},
        {"refused with a message", QStringLiteral("code"),
         {{QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), QStringLiteral("该就诊人已添加")}},
         QStringLiteral("该就诊人已添加")},
        {"refused without a message", QStringLiteral("flag"), {{QStringLiteral("flag"), QStringLiteral("1")}},
         QStringLiteral("添加失败")},
        {"dropped", QStringLiteral("drop"), {}, QStringLiteral("请求失败")},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(QStringLiteral("S10023"));
        ui::MixProgressHUD::clearRecords();
        QVariantMap more = c.more;
        // The network layer sends a request again when its connection drops
        // (several times), so a dropped answer stays dropped until cleared.
        if (c.kind != QStringLiteral("drop")) more.insert(QStringLiteral("once"), true);
        fault(kAddPath, c.kind, more);
        // The count runs on through all the cases, so waiting for one more than before keeps an
        // earlier case's answer from being taken for this one.
        const int before = sent(kAddPath);
        fill(Form());
        saveAndConfirm();
        ASSERT_TRUE(waitForAnswer(kAddPath, before + 1));
        // Longer than the 0.5 seconds after which a successful add has left the page in the tests
        // above, so still being on S10023 shows that the page really stayed.
        advance(0.6);
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(topPageId(), QStringLiteral("S10023"));
        EXPECT_EQ(fieldText(kName), QStringLiteral("陈红"));
        // The dropped case has no once flag, and its fault would stay in force for whatever is
        // sent next.
        clearFaults();
        goBack();
    }
}

TEST_F(AddPatientTest, TheServerRefusesASeventhPatient) {
    // The web pages' add call opens the page without the list's count.
    ASSERT_TRUE(signInAs(holderAccount()));
    open(QStringLiteral("S10023"));
    fill(Form());
    saveAndConfirm();
    // The page does not know the limit is reached, so the request goes out and the refusal comes
    // with the answer.
    ASSERT_TRUE(waitForAnswer(kAddPath));
    advance(0.6);
    screenshot(QStringLiteral("S10023-refused"));
    EXPECT_TRUE(shown(QStringLiteral("每个账号最多添加6位就诊人")));
    EXPECT_EQ(topPageId(), QStringLiteral("S10023"));
}

TEST_F(AddPatientTest, TheAgePadClosesWithItsDoneBarAndATapOutsideEndsEditing) {
    ASSERT_TRUE(signInAs(smallAccount()));
    open(QStringLiteral("S10023"));
    kit::TextField* age = field(kAge);
    ASSERT_NE(age, nullptr);
    // Checked before editing starts, so that finding the bar afterwards proves the age field
    // brought it up.
    EXPECT_FALSE(seesText(QStringLiteral("完成")));
    ASSERT_TRUE(age->becomeFirstResponder());
    kit::test::settle();
    EXPECT_TRUE(seesText(QStringLiteral("完成")));
    screenshot(QStringLiteral("S10023-age-pad"));
    ASSERT_TRUE(tap(QStringLiteral("完成")));
    EXPECT_FALSE(age->isEditing());
    EXPECT_FALSE(seesText(QStringLiteral("完成")));

    kit::TextField* name = field(kName);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->becomeFirstResponder());
    // The point has to lie clear of the fields and buttons; a tap that landed on another control
    // would test something else.
    ASSERT_TRUE(kit::test::tapAt(topScreen()->view(), QPointF(160, 520)));
    EXPECT_FALSE(name->isEditing());
}
