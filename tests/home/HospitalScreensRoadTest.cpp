// The hospital menu (S10006) and the hospital card page (S10012) against the
// sandbox: when the menu loads, what the card shows, the phone button and
// the introduction at its rendered height.

#include "ScreenTest.h"

#include "app/PageManager.h"
#include "home/HomePageViewController.h"
#include "home/Hospital.h"
#include "home/HospitalInfoViewController.h"
#include "home/HospitalTask.h"
#include "home/NavigationContactCell.h"
#include "home/NavigationViewController.h"

#include "net/VantoroHttpClient.h"

#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/WebView.h"

namespace {

const QString kCenduHeader = QStringLiteral("QHEXXGZ_HJGLVUMS_CDYQ02");
const QString kDetailPath = QStringLiteral("/hospital/hospitaldetail/getinfobyid.json");

class HospitalScreensRoadTest : public apptest::ScreenTest {
protected:
    int requestCount(const QString& path) const { return int(requests(path).size()); }
    // Waits for the home page's own hospital load, opens the menu from its tile.
    void openMenu() {
        ASSERT_TRUE(waitUntil([] { return !home::Hospital::shareInstance()->needReload(); }));
        ASSERT_TRUE(tap("医院导航"));
        advance(0.5);
        ASSERT_EQ(topPageId(), "S10006");
    }
    home::NavigationViewController* menu() {
        return qobject_cast<home::NavigationViewController*>(
            app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10006")).get());
    }
    home::HospitalInfoViewController* card() {
        return qobject_cast<home::HospitalInfoViewController*>(
            app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10012")).get());
    }
};

} // namespace

TEST_F(HospitalScreensRoadTest, TheMenuUsesTheLoadedRecordAndReloadsOnlyWhenAskedAndPushed) {
    openMenu();
    letTheNetworkRun(300);
    const int detailRequests = requestCount(kDetailPath);
    ASSERT_EQ(detailRequests, 1) << "only the home page's own load";
    EXPECT_EQ(menu()->hospital(), home::Hospital::shareInstance());
    EXPECT_TRUE(seesText("澄川市栎园妇幼医院湖滨院区"));
    EXPECT_TRUE(seesText("地图导航"));
    EXPECT_TRUE(seesText("周边导航"));
    screenshot("S10006-menu");

    // A record that asks for a reload is requested when the menu is pushed...
    goBack();
    // Back home, the page loads campuses and hospital again; let that pass.
    ASSERT_TRUE(waitUntil([&] { return requestCount(kDetailPath) == detailRequests + 1; }));
    letTheNetworkRun(300);
    home::Hospital::shareInstance()->setNeedReload(true);
    const int beforeMenu = requestCount(kDetailPath);
    ASSERT_TRUE(tap("医院导航"));
    advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return requestCount(kDetailPath) == beforeMenu + 1; }));
    letTheNetworkRun(300);
    advance(0.5);
    // ... but not when the menu is only revealed again by a return from above.
    ASSERT_TRUE(tap("地图导航"));
    advance(0.5);
    EXPECT_EQ(topPageId(), "S10013");
    EXPECT_EQ(kit::unwrap<home::Hospital>(topParameters().value("Hospital")), home::Hospital::shareInstance());
    goBack();
    ASSERT_EQ(topPageId(), "S10006");
    letTheNetworkRun(300);
    EXPECT_EQ(requestCount(kDetailPath), beforeMenu + 1);
}

TEST_F(HospitalScreensRoadTest, TheCardPageShowsTheCardTheIntroductionAtItsHeightAndDialsOnlyDigits) {
    openMenu();
    ASSERT_TRUE(tap("澄川市栎园妇幼医院湖滨院区"));
    advance(0.5);
    ASSERT_EQ(topPageId(), "S10012");
    home::HospitalInfoViewController* page = card();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(title(), "医院导航");
    EXPECT_TRUE(seesText("三级甲等"));
    EXPECT_TRUE(seesText("澄川市湖滨区保健路 58 号"));
    EXPECT_TRUE(seesText("医院简介"));

    // The introduction renders, then its row takes its full height.
    ASSERT_TRUE(waitUntil([&] { return page->webView() && page->webView()->contentHeight() > 1; }, 20000));
    kit::test::drainMain();
    const double rendered = page->webView()->contentHeight();
    EXPECT_EQ(page->webView()->frame().height(), rendered);
    EXPECT_FALSE(page->webView()->isScrollEnabled());
    EXPECT_EQ(page->tableView()->rectForRow({1, 0}).height(), 20 + rendered);
    // "1951" is drawn in the app's font like the Chinese around it, not in
    // the engine's serif face: the same width as in the app's font named.
    QString widths;
    page->webView()->evaluateScript(
        "(function () { var out = [];"
        "  ['', '\"WenQuanYi Micro Hei\"', '\"DejaVu Serif\"'].forEach(function (family) {"
        "    var s = document.createElement('span'); s.textContent = '1951';"
        "    if (family) s.style.fontFamily = family;"
        "    document.body.appendChild(s); out.push(s.getBoundingClientRect().width); s.remove(); });"
        "  return out.join(','); })()",
        [&](const QVariant& v) { widths = v.toString(); });
    ASSERT_TRUE(waitUntil([&] { return !widths.isEmpty(); }));
    const QStringList w = widths.split(',');
    ASSERT_EQ(w.size(), 3) << widths.toStdString();
    EXPECT_EQ(w[0], w[1]) << widths.toStdString();
    EXPECT_NE(w[0], w[2]) << widths.toStdString();

    // The round photo arrives from the sandbox.
    ASSERT_TRUE(waitUntil([&] { return !page->card()->icon()->backgroundImage(kit::ControlState::Normal).isNull(); }));
    screenshot("S10012-hospital");

    ASSERT_TRUE(kit::test::tap(page->card()->phoneCall()));
    ASSERT_FALSE(kit::test::openedURLTexts().isEmpty());
    EXPECT_EQ(kit::test::openedURLTexts().last(), "tel://057186500001");
}

TEST_F(HospitalScreensRoadTest, TheSecondCampusCardFitsItsRowWithItsWrappedAddress) {
    ASSERT_TRUE(waitUntil([&] { return !home::Hospital::shareInstance()->needReload(); }));
    ASSERT_TRUE(tap("岑渡院区"));
    ASSERT_TRUE(waitUntil([] { return home::Hospital::shareInstance()->hospitalName == "澄川市栎园妇幼医院岑渡院区"; }));
    openMenu();
    ASSERT_TRUE(seesText("澄川市岑渡区滨江大道 1208 号"));
    home::NavigationContactCell* card = nullptr;
    for (kit::TableViewCell* cell : menu()->navTableView()->visibleCells())
        if (auto* c = qobject_cast<home::NavigationContactCell*>(cell)) card = c;
    ASSERT_NE(card, nullptr);
    // The address wraps in the card (which leaves room for the disclosure
    // mark), and the row is measured at the card's own width: everything the
    // card shows lies inside its row.
    EXPECT_GT(card->address()->frame().height(), 20);
    const QRectF row = menu()->navTableView()->rectForRow({0, 0});
    EXPECT_LE(card->phoneNumber()->frame().bottom(), row.height());
    EXPECT_LE(card->phoneCall()->frame().bottom(), row.height());
    EXPECT_EQ(row.height(), 125 + (card->address()->frame().height() - 20) +
                                std::max(0.0, card->phoneNumber()->frame().height() - 20));
    EXPECT_LE(card->address()->frame().right(), card->contentView()->frame().width());
    screenshot("S10006-second-campus");
}

TEST_F(HospitalScreensRoadTest, TheCardPageWithoutARecordHidesItsTable) {
    open("S10012");
    ASSERT_EQ(topPageId(), "S10012");
    EXPECT_TRUE(card()->tableView()->isHidden());
}

TEST(NavigationContactCellTest, TelephoneTextsKeepOnlyDialableCharacters) {
    const struct {
        const char* text;
        const char* dialled;
    } cases[] = {
        {"0571-86500001", "tel://057186500001"},
        {"0571 8650 0001", "tel://057186500001"},
        {"+86 571 86500001", "tel://+8657186500001"},
        {"86500001转8001", "tel://865000018001"},
        {"120;ext=1#", "tel://120;1#"},
        {"//evil.example/x?y=1", "tel://1"},
        {"请拨打总机", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(home::NavigationContactCell::telephoneAddress(QString::fromUtf8(c.text)), QString::fromUtf8(c.dialled)) << c.text;
}

TEST_F(HospitalScreensRoadTest, TheHospitalTaskAnswersTheDetailAndArticleAddressesOfTheSandbox) {
    struct Answer {
        bool done = false;
        net::ResultPtr result;
        QVariant data;
    };
    auto ask = [this](bool article, const QVariantMap& params) {
        auto answer = std::make_shared<Answer>();
        home::HospitalTask task;
        auto record = [answer](const net::ResultPtr& r, const QVariant& d) {
            answer->done = true;
            answer->result = r;
            answer->data = d;
        };
        if (article) task.articleTaskWithParams(params, record);
        else task.hospitalTaskWithParams(params, record);
        EXPECT_TRUE(waitUntil([answer] { return answer->done; }));
        return answer;
    };
    // The home page's own campus choice and hospital load are over first:
    // they set the header too.
    ASSERT_TRUE(waitUntil([] { return !home::Hospital::shareInstance()->needReload(); }));
    letTheNetworkRun(300);
    net::VantoroHttpClient::shareClient().httpHeaders().insert(QStringLiteral("hospital"), kCenduHeader);
    auto detail = ask(false, {});
    const QVariantMap d = detail->data.toMap();
    EXPECT_EQ(d.value("hospitalName").toString(), "澄川市栎园妇幼医院岑渡院区");
    EXPECT_EQ(d.value("hospitalPhone").toString(), "0571-86500002");
    EXPECT_TRUE(d.value("hospitalPhoto").toString().startsWith(sandbox().baseURL() + "/images/")) << d.value("hospitalPhoto").toString().toStdString();
    EXPECT_FALSE(d.value("hospitalIntroduction").toString().isEmpty());

    auto news = ask(true, {{"type", 0}});
    EXPECT_EQ(news->data.toMap().value("url").toString(), sandbox().baseURL() + "/pages/news.html");
    auto unknown = ask(true, {{"type", 9}});
    EXPECT_FALSE(unknown->data.isValid());
    EXPECT_NE(net::Result::codeOf(unknown->result), 0);
}
