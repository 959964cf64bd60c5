// A person's way through the patient pages: from the list to a new patient
// with a card, through the check to the next page; and from the home page's
// tiles through the check.

#include "PatientsFixture.h"

#include "home/HomePageViewController.h"
#include "home/HomeTileView.h"
#include "patients/AddContactViewController.h"

#include "kit/ui/Button.h"

using namespace patientstest;

// Walks through several patient pages in one go, so that values made on one page are checked where
// a later page uses them. The ID the server gives a new patient travels from the add page to the
// card page, into the card request, and through the picker and the check into the parameters of
// the next page, together with the card number. The steps build on each other and on the running
// count of list requests, so an added or moved step changes the counts that later waits expect.
class PatientRoadTest : public PatientsTest {};

TEST_F(PatientRoadTest, AddPatientAndCardThenCheckOpensTheNextPageWithTheIds) {
    ASSERT_TRUE(signInAs(smallAccount()));
    open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/patient/list.json")));
    EXPECT_TRUE(seesText(QStringLiteral("已添加3位就诊人，还能添加3位就诊人")));
    screenshot(QStringLiteral("S30004-list"));

    ASSERT_TRUE(tap(QStringLiteral("添加")));
    ASSERT_EQ(topPageId(), QStringLiteral("S30006"));
    ASSERT_TRUE(type(QStringLiteral("姓名    请输入真实姓名，不可修改"), QStringLiteral("陈红")));
    // Digits 7 to 14 hold the birth date, 20150320, and the 17th digit, 8, is even, which stands
    // for female. The sex and age entered below agree with both.
    ASSERT_TRUE(type(QStringLiteral("身份证   请输入真实身份证，不可修改"), QStringLiteral("110102201503201280")));
    ASSERT_TRUE(type(QStringLiteral("手机号   预约相关信息会发送至就诊人手机"), QStringLiteral("13712345678")));
    ASSERT_TRUE(tapOnField(QStringLiteral("性别   必填")));
    ASSERT_TRUE(chooseInSheet(QStringLiteral("女")));
    // The fitting age changes with the current date, so the page's own rule picks it: 11 if that
    // fits the birth date today, else 10. The date comes from the app's clock, the one the tests
    // move on.
    const int age = AddContactViewController::ageFitsBirthday(11, QDate(2015, 3, 20), kit::currentDateTime().date()) ? 11 : 10;
    ASSERT_TRUE(type(QStringLiteral("年龄   必填"), QString::number(age)));
    screenshot(QStringLiteral("S30006-filled"));
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    // Saving asks first: the request goes out only after 确认保存, which is why the answer is awaited
    // below and not after the first tap.
    EXPECT_TRUE(alertText().contains(AddContactViewController::confirmMessage()));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("确认保存")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/patient/add.json")));
    const QVariantMap added = lastBody(QStringLiteral("/patient/add.json"));
    // The birth date of the ID card, not one worked out from the typed age.
    EXPECT_EQ(added.value(QStringLiteral("birthday")).toString(), QStringLiteral("2015-03-20"));
    EXPECT_EQ(added.value(QStringLiteral("relation")).toString(), QStringLiteral("2"));
    EXPECT_EQ(added.value(QStringLiteral("isDefault")).toInt(), 0);
    // The typed age stays on the page; the server gets the birth date alone.
    EXPECT_FALSE(added.contains(QStringLiteral("age")));
    EXPECT_TRUE(shown(QStringLiteral("添加成功")));
    // The move to the card page follows the success message with a delay, so the clock has to be
    // moved on while waiting.
    ASSERT_TRUE(reach(QStringLiteral("S30028")));
    const QVariant patientId = topScreen()->parameters().value(QStringLiteral("patientId"));
    // The seeded patients of this account end at 3003, so a larger ID is one the server has just
    // given out.
    EXPECT_GT(patientId.toLongLong(), 3003);
    screenshot(QStringLiteral("S30028-card"));

    ASSERT_TRUE(type(QStringLiteral("请输入就诊卡号"), QStringLiteral("C7788")));
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    // Back past the add page to the list, which shows the new patient and card.
    ASSERT_TRUE(reach(QStringLiteral("S30004")));
    // Read after the page has moved on, when the card request has surely been sent.
    const QVariantMap card = lastBody(QStringLiteral("/card/add.json"));
    EXPECT_EQ(card.value(QStringLiteral("medicalCard")).toString(), QStringLiteral("C7788"));
    EXPECT_EQ(card.value(QStringLiteral("patientId")).toLongLong(), patientId.toLongLong());
    EXPECT_EQ(lastBodyTypes(QStringLiteral("/card/add.json")).value(QStringLiteral("patientId")), QStringLiteral("number"));
    EXPECT_EQ(card.value(QStringLiteral("cardType")).toString(), QStringLiteral("1"));
    // The second list request is the reload on coming back; the first was made when the list was
    // opened. The card number on the row needs the extra half second below.
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/patient/list.json"), 2));
    advance(0.5);
    EXPECT_TRUE(seesText(QStringLiteral("陈红")));
    EXPECT_TRUE(seesText(QStringLiteral("C7788")));

    // The check asks for the list itself, which makes the third request, and finds the new patient
    // in it.
    open(QStringLiteral("S300111"), {{QStringLiteral("fromPageName"), QStringLiteral("排队候诊")},
                                     {QStringLiteral("nextPageId"), QStringLiteral("S40004")}});
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/patient/list.json"), 3));
    // The button carries the chosen patient's name, so tapping the name opens the picker.
    ASSERT_TRUE(tap(QStringLiteral("周敏")));   // the default patient, preselected
    ASSERT_EQ(topPageId(), QStringLiteral("S30013"));
    advance(0.5);
    ASSERT_TRUE(tap(QStringLiteral("陈红")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S300111"));
    // The choice made in the picker has to replace the card number of 周敏 with the new patient's
    // before 确定 is tapped, since the field's number is passed on.
    EXPECT_TRUE(waitForField(QStringLiteral("请输入就诊卡号"), QStringLiteral("C7788")));
    screenshot(QStringLiteral("S300111-queue"));
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    ASSERT_TRUE(reach(QStringLiteral("S40004")));
    EXPECT_EQ(topScreen()->parameters().value(QStringLiteral("contactId")).toString(), patientId.toString());
    EXPECT_EQ(topScreen()->parameters().value(QStringLiteral("cardNo")).toString(), QStringLiteral("C7788"));
}

TEST_F(PatientRoadTest, HomeTilesOfAVerifiedAccountLeadThroughTheCheckToTheNextPage) {
    struct Case {
        QString tile;
        QString next;
    };
    const QList<Case> cases = {
        {QStringLiteral("排队候诊"), QStringLiteral("S40004")},
        {QStringLiteral("取报告单"), QStringLiteral("S300114")},
    };
    ASSERT_TRUE(signInAs(smallAccount()));   // real-name verified; 周敏 is the default with H3002
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile.toStdString());
        ASSERT_EQ(topPageId(), QStringLiteral("S10000"));
        auto* home = screenAs<home::HomePageViewController>();
        ASSERT_NE(home, nullptr);
        // The tile is found by its title and the same index is used for its button, so tiles() and
        // buttons() have to keep the same order.
        int index = -1;
        for (int i = 0; i < home->tiles().size(); ++i)
            if (home->tiles()[i].title == c.tile) index = i;
        ASSERT_GE(index, 0);
        // Counted before the tap because the tests so far may already have asked for the list; the
        // check adds one.
        const int lists = sent(QStringLiteral("/patient/list.json"));
        ASSERT_TRUE(kit::test::tap(home->homeView()->buttons().at(index)));
        ASSERT_TRUE(reach(QStringLiteral("S300111")));
        EXPECT_EQ(title(), c.tile);
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/patient/list.json"), lists + 1));
        // The number arrives after the list, by a request of its own. Tapping 确定 before it is
        // there would check an empty field.
        ASSERT_TRUE(waitForField(QStringLiteral("请输入就诊卡号"), QStringLiteral("H3002")));
        ASSERT_TRUE(tap(QStringLiteral("确定")));
        ASSERT_TRUE(reach(c.next));
        EXPECT_EQ(topScreen()->parameters().value(QStringLiteral("contactId")).toString(), QStringLiteral("3002"));
        EXPECT_EQ(topScreen()->parameters().value(QStringLiteral("cardNo")).toString(), QStringLiteral("H3002"));
        // Two steps back, from the next page over the check to the home page, where the next round
        // has to start.
        goBack();
        goBack();
    }
}
