// The patient list and the picker: what each card shows, the six-patient
// limit, where a tap leads, the picker's choice, and failed loads.

#include "PatientsFixture.h"

#include "patients/ContactsViewController.h"
#include "session/UserCenter.h"

using namespace patientstest;

namespace {
// Opens the patient list S30004 and the picker S30013 and reads their rows, messages and requests.
// A load has two stages: one list request brings the rows, then one last-card request per patient
// fills in its card number. Tests therefore wait first for the list answer and then for a card
// number to appear on the screen. The picker also writes the shared choice that chosen() reads,
// which S300111 sets beforehand when it loads its own list.
const QString kPatientListPath = QStringLiteral("/patient/list.json");
const QString kLastCard = QStringLiteral("/card/getlastusedcard.json");
}

class ListAndPickerTest : public PatientsTest {
protected:
    // Waits for H0002, a card of the six-patient account, so it suits that account only; with
    // another one the text wait just runs out. A failed ASSERT in here ends this helper, not the
    // test that called it.
    void openList(const QString& page = QStringLiteral("S30004")) {
        open(page, {{QStringLiteral("selectMode"), page == QStringLiteral("S30013")}});
        ASSERT_TRUE(waitForAnswer(kPatientListPath));
        waitForText(QStringLiteral("H0002"));
    }
    // Gives up after two seconds without failing, so the caller has to check the text itself.
    void waitForText(const QString& text) {
        kit::test::waitUntil([&] { return seesText(text); }, 2000);
    }
};

TEST_F(ListAndPickerTest, SixPatientsShowTheLimitAndTheirLastUsedCards) {
    ASSERT_TRUE(signInAs(holderAccount()));
    openList();
    EXPECT_TRUE(seesText(QStringLiteral("已添加6位就诊人，无法继续添加")));
    // The limit text above contains 添加 too, so this check depends on seesText() comparing whole
    // texts and not parts of them.
    EXPECT_FALSE(seesText(QStringLiteral("添加")));
    // The holder's last used card of two, the default marker.
    EXPECT_TRUE(seesText(QStringLiteral("H0001")));
    EXPECT_FALSE(seesText(QStringLiteral("H1001")));
    EXPECT_TRUE(seesText(QStringLiteral("默认就诊人")));
    // One last-card request per patient.
    EXPECT_TRUE(kit::test::waitUntil([&] { return sent(kLastCard) == 6; }, 15000));
    screenshot(QStringLiteral("S30004-six"));
    auto* page = screenAs<ContactsViewController>();
    ASSERT_NE(page, nullptr);
    // With six patients there is no 添加 text to tap, so the handler is called directly. It has to
    // refuse by itself, with the limit text and no new page.
    page->rightBtnClicked();
    advance(0.5);
    EXPECT_TRUE(shown(ContactsViewController::limitText()));
    EXPECT_EQ(topPageId(), QStringLiteral("S30004"));
}

TEST_F(ListAndPickerTest, MissingValuesReadToBeCompleted) {
    ASSERT_TRUE(signInAs(smallAccount()));
    open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
    ASSERT_TRUE(waitForAnswer(kPatientListPath));
    waitForText(QStringLiteral("H3002"));
    // 周敏 has sex 3; the third patient has no name, no ID card, a
    // one-character mobile and no age.
    const QStringList texts = textsOnScreen();
    // The sum is 8 and a lower bound, since further values on the cards may read the same.
    EXPECT_GE(texts.count(QStringLiteral("待完善")), 1 + 1 + 5 + 1);   // 李四's card; 周敏's sex; the third's five; ...
    // The two numbers add up to the limit of six: three patients present, three still possible.
    EXPECT_TRUE(seesText(QStringLiteral("已添加3位就诊人，还能添加3位就诊人")));
    EXPECT_TRUE(seesText(QStringLiteral("添加")));
}

TEST_F(ListAndPickerTest, ARowOpensTheDetailOrTheCompletionPage) {
    struct Case {
        const char* what;
        int section;
        QString page;
    };
    // Each patient is a section with a single tapped row 0, in list order: section 0 is 李四, 1 is
    // 周敏 and 2 is the patient without an ID card.
    const QList<Case> cases = {
        {"patient with an ID card", 1, QStringLiteral("S30005")},
        {"patient without one", 2, QStringLiteral("S30027")},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
        // The number sent so far is read after the page has opened, so the wait covers this
        // round's request without a fixed count per round.
        ASSERT_TRUE(waitForAnswer(kPatientListPath, sent(kPatientListPath)));
        ASSERT_TRUE(kit::test::tapRow(table(), {c.section, 0}));
        kit::test::settle();
        EXPECT_EQ(topPageId(), c.page);
        const auto contact = kit::unwrap<session::Contact>(topScreen()->parameters().value(QStringLiteral("contact")));
        ASSERT_NE(contact, nullptr);
        // The opened page is told to reload, besides getting the contact of the tapped row.
        EXPECT_TRUE(topScreen()->parameters().value(QStringLiteral("needReload")).toBool());
        goBack();
    }
}

TEST_F(ListAndPickerTest, ThePickerTakesOnlyACompletePatient) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // S300111 is opened first because the picker returns to it, and because its own list load
    // preselects the default patient.
    open(QStringLiteral("S300111"), {{QStringLiteral("fromPageName"), QStringLiteral("取报告单")},
                                     {QStringLiteral("nextPageId"), QStringLiteral("S300114")}});
    ASSERT_TRUE(waitForAnswer(kPatientListPath));
    open(QStringLiteral("S30013"), {{QStringLiteral("selectMode"), true}});
    // The second answer is the picker's; the first one belonged to S300111 below it.
    ASSERT_TRUE(waitForAnswer(kPatientListPath, 2));
    screenshot(QStringLiteral("S30013-picker"));
    const session::ContactPtr before = chosen();   // the default patient the check preselected
    ASSERT_TRUE(kit::test::tapRow(table(), {2, 0}));   // no name, no ID card
    EXPECT_TRUE(shown(QStringLiteral("联系人不合法")));
    // Compares the pointers: a refused row leaves the very same contact chosen, not merely an
    // equal one.
    EXPECT_EQ(chosen(), before);
    // A second is longer than the half second the picker waits before it returns, so a move
    // started by the refused tap would have happened by now.
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S30013"));

    ASSERT_TRUE(kit::test::tapRow(table(), {0, 0}));
    ASSERT_NE(chosen(), nullptr);
    EXPECT_EQ(chosen()->name.toString(), QStringLiteral("李四"));
    EXPECT_EQ(topPageId(), QStringLiteral("S30013"));   // not before half a second
    // The choice is stored at the tap, while the return follows half a second later; 0.6 s gets
    // past it.
    advance(0.6);
    EXPECT_EQ(topPageId(), QStringLiteral("S300111"));
}

TEST_F(ListAndPickerTest, APickerHandedTheListAsksOnlyForTheCards) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // Only ID and name are set, so the card number seen later can only have come from a card
    // request.
    auto contact = std::make_shared<session::Contact>();
    contact->ID = QStringLiteral("3002");
    contact->name = QStringLiteral("周敏");
    open(QStringLiteral("S30013"), {{QStringLiteral("selectMode"), true},
                                    {QStringLiteral("contacts"), patients::wrapContacts({contact})}});
    waitForText(QStringLiteral("H3002"));
    EXPECT_TRUE(seesText(QStringLiteral("H3002")));
    // The handed list replaces the list request altogether; its single patient leads to a single
    // card request.
    EXPECT_EQ(sent(kPatientListPath), 0);
    EXPECT_EQ(sent(kLastCard), 1);
}

TEST_F(ListAndPickerTest, AFailedLoadKeepsTheRowsAndShowsTheReason) {
    struct Case {
        const char* what;
        QString kind;
        QVariantMap more;
        QString message;   // empty: none
    };
    // The last case answers with success codes but no items, which must not be taken for an empty
    // list: the three rows stay.
    const QList<Case> cases = {
        {"server error", QStringLiteral("status"), {{QStringLiteral("status"), 500}}, QStringLiteral("请求失败")},
        {"not JSON", QStringLiteral("unparsable"), {}, QStringLiteral("请求失败")},
        {"refused", QStringLiteral("code"), {{QStringLiteral("message"), QStringLiteral("系统繁忙")}},
         QStringLiteral("系统繁忙")},
        {"success without items", QStringLiteral("reply"),
         {{QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                                                {QStringLiteral("flag"), QStringLiteral("0")}}}},
         QString()},
    };
    ASSERT_TRUE(signInAs(smallAccount()));
    // This first load runs without a fault, so that there are rows for the failing reloads to
    // keep.
    open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
    ASSERT_TRUE(waitForAnswer(kPatientListPath));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::MixProgressHUD::clearRecords();
        QVariantMap more = c.more;
        more.insert(QStringLiteral("once"), true);
        fault(kPatientListPath, c.kind, more);
        // Counted before the reload, so that the wait below takes the answer of this round and not
        // an earlier one.
        const int before = sent(kPatientListPath);
        auto* page = screenAs<ContactsViewController>();
        ASSERT_NE(page, nullptr);
        // Loads again within the same visit instead of reopening the page, so the rows in question
        // are those already on the screen.
        page->loadContacts();
        ASSERT_TRUE(waitForAnswer(kPatientListPath, before + 1));
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(shown(c.message));
        }
        EXPECT_EQ(page->contantList().size(), 3);
        EXPECT_TRUE(seesText(QStringLiteral("李四")));
    }
}

TEST_F(ListAndPickerTest, NotSignedInOnACardRequestSignsOutWithoutTheSignInPage) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // Set without "once", so each of the three patients' card requests is answered with -2.
    fault(kLastCard, QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("-2")}});
    open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
    ASSERT_TRUE(waitForAnswer(kPatientListPath));
    // One card request per patient makes three. The result is not checked, as the sign-out may
    // come before the last of them.
    kit::test::waitUntil([&] { return int(requests(kLastCard).size()) >= 3; }, 3000);
    advance(0.5);
    EXPECT_TRUE(kit::test::waitUntil([] { return !session::UserCenter::shareCenter().isLogined(); }, 15000));
    advance(0.5);
    // Unlike -2 on the requests of SessionCodesTest, a card request signs out without moving the
    // person to another page.
    EXPECT_EQ(topPageId(), QStringLiteral("S30004"));
    // The sign-out is an account change: the page starts a new visit and
    // shows the former account's patients no more.
    EXPECT_FALSE(seesText(QStringLiteral("李四")));
}
