// Across the screens: every screen whose work outlives a tap (a delayed
// back, a picker's return, a delete's move, a submission) is tapped twice
// and left in the middle, and the stack shows only what the person asked
// for; every reusable form opened a second time for something else shows
// nothing of the first opening. Rows are easy to add: one line a screen.

#include "ScreenTest.h"

#include "app/PMNavigationController.h"
#include "patients/ContactsViewController.h"
#include "session/Contact.h"
#include "session/OrderInfoManager.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Value.h"
#include "kit/testing/ControlTesting.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"

#include <functional>

namespace {

// Runs tables of screens through two loops, against one signed-in account and one shared
// navigation stack. The first loop holds a step's reply back, taps again or leaves while it is
// pending, then compares the stack and the request count once everything has settled. The second
// opens a form, touches it, leaves, opens it with other parameters and reads what it shows. Both
// start a round by opening S10000, and the first also clears its faults at the end, so that one
// row does not disturb the next.
const QString kSmallAccount = QStringLiteral("13800000003");

// Builds a contact in the wrapped form that the pages take under "contact". Callers vary age and
// mobile where two openings must be told apart; the other fields are fixed. Names go through
// fromUtf8 because they are Chinese.
QVariant patient(const char* id, const char* name, int age = 35, const char* mobile = "13922220002") {
    auto contact = std::make_shared<session::Contact>();
    contact->ID = QString::fromLatin1(id);
    contact->name = QString::fromUtf8(name);
    contact->sex = 2;
    contact->relation = 2;
    contact->mobile = QString::fromLatin1(mobile);
    contact->birthday = QStringLiteral("1980-05-17");
    contact->age = age;
    return kit::wrap(contact);
}

class ScreenVisitsTest : public apptest::ScreenTest {
protected:
    // Called again in each round of the first test; while the account is still logged in it
    // returns at once, so the sign-in and its 1.5 s are spent only when needed.
    bool signInSmall() {
        if (session::UserCenter::shareCenter().isLogined()) return true;
        if (!signIn(kSmallAccount)) return false;
        advance(1.5);
        return true;
    }
    // Page ids in the navigation controller's own order. A screen without page info adds an empty
    // id, so it still counts towards the size, while controllers that are not PMViewControllers
    // are left out. Without a top screen the list is empty.
    QStringList stack() const {
        QStringList ids;
        auto* top = topScreen();
        if (!top || !top->navigationController()) return ids;
        for (const auto& vc : top->navigationController()->viewControllers())
            if (auto* pm = qobject_cast<app::PMViewController*>(vc.get())) ids << (pm->pageInfo() ? pm->pageInfo()->ID : QString());
        return ids;
    }
    // Lets every reply and delayed step of the last second or two come.
    void settleAll() {
        // The 1200 ms outlast the 400 ms by which replies are delayed here. Then 3 s pass in six
        // steps, so that a timer started by a reply, or by another timer, gets its turn, and the
        // last 200 ms take in requests those timers made.
        letTheNetworkRun(1200);
        for (int i = 0; i < 6; ++i) advance(0.5);
        letTheNetworkRun(200);
    }
    // Hidden fields are passed over, because another form may hold a field with the same
    // placeholder. The first visible match is returned, or null.
    kit::TextField* field(const QString& placeholder) const {
        for (kit::TextField* f : kit::test::findViews<kit::TextField>())
            if (f->placeholder() == placeholder && f->isVisible()) return f;
        return nullptr;
    }
    // A missing field gives a marker and not an empty text; otherwise a check that expects an
    // empty field would also pass when the form never opened.
    QString fieldText(const QString& placeholder) const {
        kit::TextField* f = field(placeholder);
        return f ? f->text() : QStringLiteral("<no field>");
    }
};

// One row of the first test. `act` runs twice in the double-tap round, and the second run may find
// its button gone, so it must cope with that and leave its own result unchecked. Whatever should
// happen once, such as typing, belongs in `open`.
struct DelayedStep {
    const char* what;
    std::function<void()> open;   // signs in and opens the screen
    std::function<void()> act;    // the tap that starts the step
    QString path;                                  // the request it makes (delayed here); empty: a timer only
    QString landsOn;                               // the top after one tap
};

} // namespace

TEST_F(ScreenVisitsTest, DoubleTapsAndLeavingMidwayLeaveOnlyWhatThePersonAskedFor) {
    const QList<DelayedStep> steps = {
        {"patient picker's return",
         [this] {
             open(QStringLiteral("S300111"), {{QStringLiteral("fromPageName"), QStringLiteral("取报告单")},
                                                {QStringLiteral("nextPageId"), QStringLiteral("S300114")}});
             // The count passed is the number of requests sent so far, so this waits for those to
             // be answered and not for a new one. The picker needs its rows before the first can
             // be tapped.
             waitForAnswer(QStringLiteral("/patient/list.json"), int(requests(QStringLiteral("/patient/list.json")).size()));
             open(QStringLiteral("S30013"), {{QStringLiteral("selectMode"), true}});
             waitForAnswer(QStringLiteral("/patient/list.json"), int(requests(QStringLiteral("/patient/list.json")).size()));
         },
         [this] { kit::test::tapRow(table(), {0, 0}); }, QString(), QStringLiteral("S300111")},
        {"age page's save and back",
         [this] {
             // S30005 goes underneath first, so that the save has a screen to return to. Landing
             // on it shows that one screen was popped; a second pop would go past it.
             open(QStringLiteral("S30005"), {{QStringLiteral("contact"), patient("3003", "王小")}});
             open(QStringLiteral("S30026"), {{QStringLiteral("contact"), patient("3003", "王小")}});
         },
         [this] { tap(QStringLiteral("保存")); }, QStringLiteral("/patient/update.json"),
         QStringLiteral("S30005")},
        {"sex page's save and delayed back",
         [this] {
             open(QStringLiteral("S30005"), {{QStringLiteral("contact"), patient("3003", "王小")}});
             open(QStringLiteral("S30022"), {{QStringLiteral("contact"), patient("3003", "王小")}});
         },
         [this] { tap(QStringLiteral("保存")); }, QStringLiteral("/patient/update.json"),
         QStringLiteral("S30005")},
        {"card page's save and back",
         [this] {
             open(QStringLiteral("S30005"), {{QStringLiteral("contact"), patient("3003", "王小")}});
             open(QStringLiteral("S30023"), {{QStringLiteral("contact"), patient("3003", "王小")}});
             // Typed here and not in the tap, so that the second tap repeats only the save.
             type(QStringLiteral("请输入就诊卡号"), QStringLiteral("V3003"));
         },
         [this] { tap(QStringLiteral("保存")); }, QStringLiteral("/card/add.json"),
         QStringLiteral("S30005")},
        {"patient detail's delete and move",
         [this] {
             // The patient list lies under the detail page because a delete moves back to it.
             open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}});
             // 3003: no order to pay or visit, so it can be deleted.
             open(QStringLiteral("S30005"), {{QStringLiteral("contact"), patient("3003", "王小")}});
             letTheNetworkRun(500);
         },
         [this] {
             // The alert's button is pressed only if the page's own button could be tapped, so a
             // second run on a screen that has already moved does nothing.
             if (tap(QStringLiteral("删除"))) pressAlertButton(QStringLiteral("删除"));
         },
         QStringLiteral("/patient/delete.json"), QStringLiteral("S30004")},
        {"own profile's save and back",
         [this] {
             open(QStringLiteral("S30007"));
             // Counted once S30007 is open, so that the wait below is for the load S30008 makes,
             // not for one already sent. Typing before that reply would risk the loaded profile
             // overwriting the ID number.
             const int loads = int(requests(QStringLiteral("/user/profile/getinfo.json")).size());
             open(QStringLiteral("S30008"), {{QStringLiteral("needReload"), 1}});
             waitForAnswer(QStringLiteral("/user/profile/getinfo.json"), loads + 1);
             letTheNetworkRun(300);
             // The account has no ID card yet; the page asks for one.
             type(QStringLiteral("请输入真实的身份证号"), QStringLiteral("110101199003071233"));
         },
         [this] { tap(QStringLiteral("保存")); }, QStringLiteral("/user/profile/updateinfo.json"),
         QStringLiteral("S30007")},
    };
    for (const bool leave : {false, true}) {
        for (const DelayedStep& s : steps) {
            SCOPED_TRACE(std::string(s.what) + (leave ? ", left midway" : ", tapped twice"));
            ASSERT_TRUE(signInSmall());
            open(QStringLiteral("S10000"));
            s.open();
            ui::MixProgressHUD::clearRecords();
            // Taken after the screen is open, so that requests made while opening it are not
            // counted as the tap's.
            const int before = s.path.isEmpty() ? 0 : int(requests(s.path).size());
            if (!s.path.isEmpty())
                fault(s.path, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 400}, {QStringLiteral("once"), true}});
            s.act();
            if (!s.path.isEmpty()) {
                // The request must be on its way before the test goes on; leaving earlier would
                // not exercise a reply that arrives for a screen already gone.
                ASSERT_TRUE(waitUntil([&] { return int(requests(s.path).size()) > before; }, 10000));
            }
            if (leave) {
                goBack();
                // Recorded after the back but before the delayed reply, so a late pop or push
                // shows as a difference.
                const QStringList left = stack();
                settleAll();
                EXPECT_EQ(stack(), left);
            } else {
                // Short enough for the second tap to fall inside the 400 ms delay, or before a
                // timer-only step has finished.
                advance(0.1);
                s.act();
                settleAll();
                EXPECT_EQ(topPageId(), s.landsOn);
                // With 2 requests before the tap, exactly 3 are expected: the second tap must not
                // send another.
                if (!s.path.isEmpty()) { EXPECT_EQ(int(requests(s.path).size()), before + 1); }
                // The screen below the one that moved is still there.
                EXPECT_GE(stack().size(), 2);
            }
            // Several rows share "/patient/update.json", so a delay left unused would otherwise
            // hit the next one.
            clearFaults();
        }
    }
}

namespace {
// One row of the second test. With `neverShows` null, `read` must equal `shows`; otherwise `shows`
// is ignored and only the absence of that fragment is checked.
struct TwoOpenings {
    const char* page;
    QVariantMap first, second;
    std::function<void()> touch;        // what the person does in the first opening
    std::function<QString()> read;      // what the second opening shows
    QString shows;
    const char* neverShows = nullptr;   // else: what it must not show of the first
};
} // namespace

TEST_F(ScreenVisitsTest, AFormOpenedAgainForSomethingElseShowsNothingOfTheFirstOpening) {
    const QString cardField = QStringLiteral("请输入就诊卡号");
    // The values are chosen so that leftovers can be recognised. In the age row the first opening
    // starts at 35 and is changed to 9, so only 41 can come from the second contact. In the phone
    // rows "2222" ends the first number and does not occur in 13933334444, so it would give away
    // even a partly shown first number.
    const QList<TwoOpenings> forms = {
        {"S30023", {{QStringLiteral("contact"), patient("3001", "李四")}}, {{QStringLiteral("contact"), patient("3002", "周敏")}},
         [this, cardField] { type(cardField, QStringLiteral("C-FIRST")); },
         [this, cardField] { return fieldText(cardField); }, QString()},
        {"S30028", {{QStringLiteral("patientId"), 3001}}, {{QStringLiteral("patientId"), 3002}},
         [this, cardField] { type(cardField, QStringLiteral("C-FIRST")); },
         [this, cardField] { return fieldText(cardField); }, QString()},
        {"S30026", {{QStringLiteral("contact"), patient("3001", "李四", 35)}}, {{QStringLiteral("contact"), patient("3002", "周敏", 41)}},
         [this] { type(QStringLiteral("请输入年龄"), QStringLiteral("9")); },
         [this] { return fieldText(QStringLiteral("请输入年龄")); }, QStringLiteral("41")},
        {"S30017", {{QStringLiteral("contact"), patient("3001", "李四", 35, "13911112222")}},
         {{QStringLiteral("contact"), patient("3002", "周敏", 35, "13933334444")}},
         [this] {}, [this] { return textsOnScreen().join(QLatin1Char('|')); },
         QString(), "2222"},
        {"S300111",
         {{QStringLiteral("fromPageName"), QStringLiteral("取报告单")}, {QStringLiteral("nextPageId"), QStringLiteral("S300114")}},
         {{QStringLiteral("fromPageName"), QStringLiteral("排队候诊")}, {QStringLiteral("nextPageId"), QStringLiteral("S40004")}},
         [this, cardField] {}, [this] { return title(); }, QStringLiteral("排队候诊")},
        {"S30009", {}, {}, [this] { type(QStringLiteral("原密码"), QStringLiteral("first-secret")); },
         [this] { return fieldText(QStringLiteral("原密码")); }, QString()},
        {"S90000", {{QStringLiteral("mobile"), QStringLiteral("13911112222")}},
         {{QStringLiteral("mobile"), QStringLiteral("13933334444")}},
         [this] { type(QStringLiteral("请输入验证码"), QStringLiteral("1234")); },
         [this] { return fieldText(QStringLiteral("请输入验证码")); }, QString()},
        {"S90000", {{QStringLiteral("mobile"), QStringLiteral("13911112222")}},
         {{QStringLiteral("mobile"), QStringLiteral("13933334444")}}, [] {},
         [this] { return textsOnScreen().join(QLatin1Char('|')); }, QString(), "2222"},
    };
    ASSERT_TRUE(signInSmall());
    for (const TwoOpenings& f : forms) {
        SCOPED_TRACE(f.page);
        open(QStringLiteral("S10000"));
        open(QString::fromLatin1(f.page), f.first);
        // Lets the first opening's loads finish, so that none of them replaces what is typed next.
        letTheNetworkRun(300);
        f.touch();
        goBack();
        open(QString::fromLatin1(f.page), f.second);
        // Also gives a late reply meant for the first opening time to arrive and show itself.
        letTheNetworkRun(500);
        kit::test::settle();
        const QString shown = f.read();
        if (f.neverShows) {
            // The tip names the second number, never the first's.
            EXPECT_FALSE(shown.contains(QString::fromLatin1(f.neverShows))) << shown.toStdString();
        } else {
            // A null QString equals an empty one, so rows that give QString() expect a field that
            // is there but empty.
            EXPECT_EQ(shown, f.shows);
        }
        goBack();
    }
}
