// The bind-card form (no page opens it) and its two controls.

#include "PatientsFixture.h"

#include "patients/BindCardViewController.h"

#include "kit/ui/NavigationController.h"

using namespace patientstest;

class BindCardTest : public PatientsTest {
protected:
    // Pushes a form for a made-up contact and returns a plain pointer to it. The local shared
    // pointer ends with this function, so the result is good only while the navigation controller
    // keeps the form. The contact goes in before the push, so the form has it by the time it
    // appears.
    BindCardViewController* showForm() {
        auto form = std::make_shared<BindCardViewController>();
        auto contact = std::make_shared<session::Contact>();
        contact->name = QStringLiteral("周敏");
        form->setParameters({{QStringLiteral("contact"), kit::wrap(contact)}});
        kit::test::topNavigationController()->pushViewController(form, false);
        kit::test::settle();
        return form.get();
    }
};

TEST_F(BindCardTest, TheFormChecksTypeAndNumberAndSendsNothing) {
    BindCardViewController* form = showForm();
    EXPECT_EQ(form->nameControl()->inputField()->text(), QStringLiteral("周敏"));
    // The name comes from the contact and cannot be edited here.
    EXPECT_FALSE(form->nameControl()->inputField()->isEnabled());
    screenshot(QStringLiteral("BindCard-form"));

    // The checks run in order, type before number: with both missing, only the type is asked for.
    ASSERT_TRUE(tap(QStringLiteral("绑  定")));
    EXPECT_TRUE(shown(QStringLiteral("请选择就诊卡类型")));

    ASSERT_TRUE(kit::test::tap(form->cardTypeControl()));
    ASSERT_TRUE(chooseInSheet(QStringLiteral("医保卡")));
    EXPECT_EQ(form->selectedCardTypeIndex(), 1);
    EXPECT_EQ(form->cardTypeControl()->valueLabel()->text(), QStringLiteral("医保卡"));
    // Cancelling the chooser keeps the earlier choice.
    ASSERT_TRUE(kit::test::tap(form->cardTypeControl()));
    ASSERT_TRUE(chooseInSheet(QStringLiteral("取消")));
    EXPECT_EQ(form->selectedCardTypeIndex(), 1);
    EXPECT_EQ(form->cardTypeControl()->valueLabel()->text(), QStringLiteral("医保卡"));

    // Cleared so that the message found next belongs to this tap.
    ui::MixProgressHUD::clearRecords();
    ASSERT_TRUE(tap(QStringLiteral("绑  定")));
    EXPECT_TRUE(shown(QStringLiteral("请输入就诊卡号")));
    ASSERT_TRUE(kit::test::typeText(form->cardControl()->inputField(), QStringLiteral("Y123")));
    ui::MixProgressHUD::clearRecords();
    ASSERT_TRUE(tap(QStringLiteral("绑  定")));
    // With type and number both given no message appears, and the form still sends no request.
    EXPECT_TRUE(ui::MixProgressHUD::records().isEmpty());
    EXPECT_EQ(sent(QStringLiteral("/card/add.json")), 0);
}

TEST(ContactInputControl, StartsUndefinedAndTakesItsTitle) {
    ContactInputControl control(QRectF(0, 0, 300, 38));
    // The title has a placeholder text until setTitle() replaces it.
    EXPECT_EQ(control.titleLabel()->text(), QStringLiteral("未定义"));
    EXPECT_TRUE(control.inputField()->text().isEmpty());
    control.setTitle(QStringLiteral("就诊卡号"), QStringLiteral("请输入"));
    EXPECT_EQ(control.titleLabel()->text(), QStringLiteral("就诊卡号"));
    EXPECT_EQ(control.inputField()->placeholder(), QStringLiteral("请输入"));
}

TEST_F(BindCardTest, ATapOutsideTheFieldsEndsEditing) {
    BindCardViewController* form = showForm();
    kit::TextField* card = form->cardControl()->inputField();
    ASSERT_TRUE(card->becomeFirstResponder());
    // The tap goes to the form's own view, at a point that must stay clear of the input fields.
    ASSERT_TRUE(kit::test::tapAt(form->view(), QPointF(160, 500)));
    EXPECT_FALSE(card->isEditing());
}
