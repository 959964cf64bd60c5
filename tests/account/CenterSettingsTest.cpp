// The personal centre and the settings pages from the real home page against
// the sandbox: every row of the centre and of settings reaches its page, the
// extra-slot address request and its failures, the hotline dialled, sign-out
// back to the signed-out home, and account settings following the profile.

#include "AccountScreenTest.h"
#include "ui/MixProgressHUD.h"

#include "account/CenterViewController.h"
#include "account/SetCell.h"
#include "account/SettingViewController.h"
#include "home/HomeLoginView.h"
#include "home/HomePageViewController.h"
#include "home/BranchManage.h"
#include "session/Profile.h"
#include "session/UserCenter.h"
#include "ui/VTAlertView.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Value.h"
#include "kit/testing/ControlTesting.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"

namespace {

// Used both to plant failures for this request and to count how many times it was sent, so the two
// always speak of the same path.
const QString kEntry = QStringLiteral("/my/jiahao/getentry.json");
const QString kProfilePath = QStringLiteral("/user/profile/getinfo.json");
const QString kUnverified = QStringLiteral("13800000004");

// The two setup helpers return void because the ASSERT macros leave their function with a plain
// return. The tap helpers report failure as false, so a test can wrap them in ASSERT_TRUE and stop
// before it judges the wrong page.
class CenterSettingsTest : public AccountScreenTest {
protected:
    // The home page with its campus list and banners in, and the profile of
    // the signed-in account loaded.
    void settleHome() {
        ASSERT_EQ(topPageId(), QStringLiteral("S10000"));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/hospital/hospitalarticle/getbanner.json")));
        advance(1);
    }
    void signInAndLoad(const QString& account) {
        ASSERT_TRUE(signIn(account, seededPassword()));
        advance(1);
        // Signing in does not by itself mean the profile is there, so its arrival is waited for
        // separately. The settings test dereferences the profile for its registration date and
        // needs it non-null.
        ASSERT_TRUE(waitUntil([] { return session::UserCenter::shareCenter().profile() != nullptr; }));
        kit::test::settle();
    }
    bool tapMeButton() {
        // The button is found by object name, and the first match decides the result. With no
        // match the method returns false.
        for (kit::Button* b : kit::test::findViews<kit::Button>())
            if (b->objectName() == QLatin1String("homeMeButton")) return kit::test::tap(b);
        return false;
    }
    // The title and value of every section's row of the top settings page.
    QStringList rows() {
        // Walks the sections in order and turns one cell from each into text: "账号设置|未实名认证" for a
        // title with a value, "修改密码" for a title alone, "[退出登录]" for a button cell. Position in
        // the list equals the section number as long as each section yields a cell; a null cell
        // adds nothing and shifts the later entries. Without a table the list is empty.
        QStringList out;
        kit::TableView* t = table();
        if (!t) return out;
        for (int s = 0; s < t->numberOfSections(); ++s) {
            kit::TableViewCell* cell = scrollTo(s);
            if (auto* set = qobject_cast<SetCell*>(cell)) {
                // A SetCell may carry its title in either label; the name label wins unless it is
                // empty.
                const QString title = set->nameLabel()->text().isEmpty() ? set->textLabel()->text() : set->nameLabel()->text();
                out << (set->contentLabel()->text().isEmpty() ? title : title + u'|' + set->contentLabel()->text());
            } else if (auto* btn = qobject_cast<SetBtnCell*>(cell)) {
                out << QStringLiteral("[") + btn->mBtn()->currentTitle() + u']';
            } else if (cell) {
                out << cell->textLabel()->text();
            }
        }
        return out;
    }
    bool tapSignOut() {
        // Section 5 is where the signed-in settings list has its sign-out button. The cast gives
        // null for a null cell or one of another kind, and the method then returns false without
        // tapping.
        auto* cell = qobject_cast<SetBtnCell*>(scrollTo(5));
        return cell && kit::test::tap(cell->mBtn());
    }
    // The row defaults to 0 because the settings tests address their rows by section, while the
    // centre keeps its five rows in section 0 and needs both numbers.
    bool tapRow(int section, int row = 0) {
        kit::TableView* t = table();
        return t && kit::test::tapRow(t, {section, row});
    }
    QStringList dialled() const {
        QStringList out;
        for (const kit::OpenedURL& url : kit::Application::shared().openedURLs()) out << url.text;
        return out;
    }
};

TEST_F(CenterSettingsTest, MeButtonOpensTheCentreWhoseRowsOpenTheirPages) {
    settleHome();
    signInAndLoad(seededAccount());
    ASSERT_TRUE(tapMeButton());
    advance(0.5);
    ASSERT_EQ(topPageId(), QStringLiteral("S10054"));
    EXPECT_EQ(topScreen()->backPageId(), QStringLiteral("S10000"));
    EXPECT_EQ(title(), QStringLiteral("我"));
    ASSERT_TRUE(screenAs<CenterViewController>());
    EXPECT_EQ(table()->numberOfRows(0), 5);
    for (const QString& row : CenterViewController::rowTitles()) EXPECT_TRUE(seesText(row)) << row.toStdString();
    screenshot(QStringLiteral("S10054-rows"));

    struct Row {
        int row;
        QString page;
        QVariantMap params;
    };
    // Row 1 is left out because it sends a request before its page opens; the next test covers it.
    // From here on `table` names this list and hides the fixture's table() in this test body,
    // though tapRow still reaches the method.
    const QList<Row> table = {
        {0, QStringLiteral("S30001"), {{"needReload", true}}},
        {2, QStringLiteral("S300111"), {{"fromPageName", QStringLiteral("手术消息")}, {"nextPageId", QStringLiteral("S300112")}}},
        {3, QStringLiteral("S30004"), {{"selectMode", false}}},
        {4, QStringLiteral("S30007"), {}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.page.toStdString());
        // Each round relies on the previous goBack having returned to the centre, so this stops
        // the loop at the first page that did not come back.
        ASSERT_EQ(topPageId(), QStringLiteral("S10054"));
        ASSERT_TRUE(tapRow(0, r.row));
        advance(0.5);
        ASSERT_EQ(topPageId(), r.page);
        EXPECT_EQ(topScreen()->backPageId(), QStringLiteral("S10054"));
        // Only the listed keys are compared; further parameters on the page go unnoticed, and the
        // empty map of row 4 checks none.
        for (auto it = r.params.cbegin(); it != r.params.cend(); ++it)
            EXPECT_EQ(topParameters().value(it.key()), it.value()) << it.key().toStdString();
        goBack();
        advance(0.5);
    }
    // The home page's login area leads signed in to the same centre (S30002).
    goBack();
    advance(0.5);
    ASSERT_EQ(topPageId(), QStringLiteral("S10000"));
    auto* home = screenAs<home::HomePageViewController>();
    ASSERT_TRUE(home && kit::test::tap(home->loginView()->headButton()));
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30002"));
    EXPECT_TRUE(screenAs<CenterViewController>());
}

TEST_F(CenterSettingsTest, ExtraSlotRowFetchesTheAddressAndSaysWhyWhenItCannot) {
    settleHome();
    signInAndLoad(seededAccount());
    // The row sends its request only with a campus chosen, as the end of this test shows, so the
    // choice must exist before the first tap.
    ASSERT_TRUE(home::BranchManage::shareInstance().selectedBranch());
    open(QStringLiteral("S10054"));
    ASSERT_TRUE(tapRow(0, 1));
    ASSERT_TRUE(waitForAnswer(kEntry));
    advance(0.5);
    ASSERT_EQ(topPageId(), QStringLiteral("S30032"));
    EXPECT_TRUE(topParameters().value("url").toString().contains(QStringLiteral("/pages/jiahao.html")));
    // This page names no back page, unlike those opened by the other rows, yet goBack still has to
    // land on the centre: the loop below asserts that at its start.
    EXPECT_EQ(topScreen()->backPageId(), QString());
    goBack();
    advance(0.5);

    struct Case {
        const char* what;
        QString kind;
        QVariantMap more;
        QString shown;
    };
    // Three outcomes are told apart: a reply that fails or cannot be read gives the general text,
    // a refusal shows the server's own message, and a refusal without one or a success without an
    // address falls back to the row's own text.
    const QList<Case> cases = {
        {"500", "status", {}, QStringLiteral("请求失败")},
        {"not JSON", "unparsable", {}, QStringLiteral("请求失败")},
        {"dropped", "drop", {}, QStringLiteral("请求失败")},
        {"refused with a message", "flag", {{"flag", "1"}, {"message", QStringLiteral("暂无加号记录")}}, QStringLiteral("暂无加号记录")},
        {"refused without a message", "flag", {{"flag", "1"}}, QStringLiteral("获取我的加号地址失败")},
        {"success without an address", "reply", {{"reply", QVariantMap{{"code", "0"}, {"flag", "0"}}}},
         QStringLiteral("获取我的加号地址失败")},
    };
    // Starts at 1 for the successful request above, and from then on holds the number of requests
    // made so far.
    int count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(topPageId(), QStringLiteral("S10054"));
        clearFaults();
        fault(kEntry, c.kind, c.more);
        // The first three cases expect the same text, so a toast left from the case before would
        // satisfy the wait below at once.
        ui::MixProgressHUD::clearRecords();
        ASSERT_TRUE(tapRow(0, 1));
        ASSERT_TRUE(waitForAnswer(kEntry, ++count));
        // A dropped request may be sent again by the client: the page
        // hears of the failure once the client gives up.
        EXPECT_TRUE(waitUntil([&] {
            advance(0.1);
            return lastToast() == c.shown;
        }, 15000)) << lastToast().toStdString();
        // Counts afresh because a resend adds requests the loop did not ask for. With no earlier
        // resends, the dropped case waits for request 4; if the client sends it once more the
        // total is 5, and the next case must wait for 6, not 5.
        count = int(requests(kEntry).size());
        EXPECT_EQ(topPageId(), QStringLiteral("S10054"));
    }
    // Once the fault is gone the row works again.
    clearFaults();
    ASSERT_TRUE(tapRow(0, 1));
    ASSERT_TRUE(waitForAnswer(kEntry, count + 1));
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30032"));
    goBack();
    advance(0.5);

    // Without a chosen campus nothing is sent.
    home::BranchManage::shareInstance().setSelectedBranch(nullptr);
    const int before = int(requests(kEntry).size());
    ASSERT_TRUE(tapRow(0, 1));
    advance(0.5);
    EXPECT_EQ(lastToast(), QStringLiteral("请先选择院区"));
    // Gives a request that should not exist time to appear; comparing the counts straight away
    // could pass too early.
    letTheNetworkRun(200);
    EXPECT_EQ(int(requests(kEntry).size()), before);
}

TEST_F(CenterSettingsTest, SignedInSettingsReachEveryRowAndSignOutReturnsHome) {
    settleHome();
    // This account starts without real-name verification, which the first settings row and the
    // first visit to the verification row depend on.
    signInAndLoad(kUnverified);
    ASSERT_TRUE(tapMeButton());
    advance(0.5);
    ASSERT_TRUE(tapRow(0, 4));
    advance(0.5);
    ASSERT_EQ(topPageId(), QStringLiteral("S30007"));
    EXPECT_EQ(title(), QStringLiteral("设置"));
    // Built from the bundle's own values, so the expected row follows a version change without an
    // edit here.
    const QString version = kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleDisplayName"))) + u' ' +
                            kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleShortVersionString")));
    const QString hotline = SettingViewController::hotline();
    ASSERT_FALSE(hotline.isEmpty());
    // The order of this list also fixes the section numbers tapped below: 1 for the password, 2
    // for the version, 3 for feedback, 4 for the hotline, and 5 in tapSignOut.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("账号设置|未实名认证"), QStringLiteral("修改密码"), QStringLiteral("版本信息|") + version,
                                   QStringLiteral("意见反馈"), QStringLiteral("技术客服|") + hotline, QStringLiteral("[退出登录]")}));
    screenshot(QStringLiteral("S30007-signed-in"));

    // The version line does nothing; the hotline is dialled.
    tapRow(2);
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30007"));
    ASSERT_TRUE(tapRow(4));
    // The list may hold earlier calls, so the last entry is read. QList::value gives an empty
    // string when nothing was dialled, which fails the comparison instead of indexing out of
    // range.
    EXPECT_EQ(dialled().value(dialled().size() - 1), QStringLiteral("tel://") + hotline);
    for (const auto& [section, page] : {std::pair{1, "S30009"}, std::pair{3, "S30010"}}) {
        ASSERT_TRUE(tapRow(section));
        advance(0.5);
        EXPECT_EQ(topPageId(), QString::fromLatin1(page));
        goBack();
        advance(0.5);
    }

    // Account settings: the number, the real-name state, the bound number
    // and the registration date; its rows lead on.
    ASSERT_TRUE(tapRow(0));
    advance(0.5);
    ASSERT_EQ(topPageId(), QStringLiteral("S30020"));
    EXPECT_EQ(title(), QStringLiteral("账号设置"));
    const auto profile = session::UserCenter::shareCenter().profile();
    const QStringList account = rows();
    // Must stop the test on a wrong size, since the lines below index the list directly.
    ASSERT_EQ(account.size(), 4);
    EXPECT_EQ(account[0], QStringLiteral("账号|") + kUnverified);
    EXPECT_EQ(account[1], QStringLiteral("实名认证|未认证"));
    EXPECT_EQ(account[2], QStringLiteral("手机绑定|") + kUnverified);
    EXPECT_EQ(account[3], AccountSettingViewController::registrationLine(profile->creatTime));
    EXPECT_TRUE(account[3].startsWith(QStringLiteral("注册时间：")));
    screenshot(QStringLiteral("S30020-rows"));
    ASSERT_TRUE(tapRow(1));
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30019"));
    goBack();
    advance(0.5);
    ASSERT_TRUE(tapRow(2));
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30025"));
    goBack();
    advance(0.5);

    // "reloadTableView" (the home page's profile reload) refreshes the rows.
    auto verified = std::make_shared<session::Profile>(*profile);
    // The change goes into a copy, so the profile object fetched earlier keeps its old state. The
    // new profile has to be set before the notification is posted, because the refreshed rows are
    // expected to show it.
    verified->isRealNameVerify = 1;
    session::UserCenter::shareCenter().setProfile(verified);
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadTableView"));
    EXPECT_EQ(rows().value(1), QStringLiteral("实名认证|已认证"));
    ASSERT_TRUE(tapRow(1));
    advance(0.5);
    // The same row led to S30019 while the account was unverified; the changed profile alters its
    // target as well as its text.
    EXPECT_EQ(topPageId(), QStringLiteral("S30021"));
    goBack();
    advance(0.5);
    goBack();
    advance(0.5);
    ASSERT_EQ(topPageId(), QStringLiteral("S30007"));

    // Sign-out asks first; "取消" keeps the session.
    ASSERT_TRUE(tapSignOut());
    EXPECT_EQ(alertText(), QStringLiteral("退出确认\n您确定要退出吗？"));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("取消")));
    advance(0.5);
    EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());
    ASSERT_TRUE(tapSignOut());
    ASSERT_TRUE(pressAlertButton(QStringLiteral("确定")));
    advance(0.5);
    // The session ends as soon as the alert is confirmed, with the sign-in page on top and home
    // behind it. The profile is checked only after going back home.
    EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
    ASSERT_EQ(topPageId(), QStringLiteral("S10017"));
    EXPECT_EQ(topScreen()->backPageId(), QStringLiteral("S10000"));
    goBack();
    advance(1.5);
    ASSERT_EQ(topPageId(), QStringLiteral("S10000"));
    EXPECT_EQ(session::UserCenter::shareCenter().profile(), nullptr);
    screenshot(QStringLiteral("S10000-after-sign-out"));

    // Settings now offers the signed-out rows.
    open(QStringLiteral("S30007"));
    // Signed out there are three sections, so the numbers shift: feedback moves from 3 to 1 and
    // the hotline from 4 to 2.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("账号登录"), QStringLiteral("意见反馈"), QStringLiteral("技术客服|") + hotline}));
    screenshot(QStringLiteral("S30007-signed-out"));
    ASSERT_TRUE(tapRow(2));
    EXPECT_EQ(dialled().value(dialled().size() - 1), QStringLiteral("tel://") + hotline);
    ASSERT_TRUE(tapRow(1));
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30010"));
    goBack();
    advance(0.5);
    ASSERT_TRUE(tapRow(0));
    // The sign-in page opens after a delay: 0.2 after the tap settings is still on top, and by 0.7
    // in total S10017 has replaced it.
    advance(0.2);
    EXPECT_EQ(topPageId(), QStringLiteral("S30007"));
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S10017"));
}

TEST(AccountSettingLine, RegistrationDateOnlyWhenLongerThanADate) {
    // The bare date has 10 characters and gives an empty line, as does empty text. One trailing
    // space makes 11, which is enough for a line, and only the date part is shown.
    const QList<std::pair<QString, QString>> cases = {
        {QString(), QString()},
        {QStringLiteral("2015-03-01"), QString()},
        {QStringLiteral("2015-03-01 10:20:30"), QStringLiteral("注册时间：2015-03-01")},
        {QStringLiteral("2015-03-01 "), QStringLiteral("注册时间：2015-03-01")},
    };
    for (const auto& [time, line] : cases) EXPECT_EQ(AccountSettingViewController::registrationLine(time), line) << time.toStdString();
}

} // namespace
