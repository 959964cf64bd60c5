// The featured-department page (no page id: shown on the main stack, as an
// opener would show it with its three keys): what it shows, that showing it
// asks for nothing, and its load of the recommended doctors with the ways
// that load can fail.

#include "ScreenTest.h"

#include "app/PageManager.h"
#include "booking/SubscribeFeatureDetailViewController.h"
#include "doctors/ExpertTask.h"
#include "home/FeatureDetailView.h"

#include "kit/foundation/Json.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

namespace {

const QString kRecommended = QStringLiteral("/doctor/recommenddoctor/list.json");

class FeatureDetailPageTest : public apptest::ScreenTest {
protected:
    std::shared_ptr<booking::SubscribeFeatureDetailViewController> show(const QVariantMap& params) {
        if (!page) page = std::make_shared<booking::SubscribeFeatureDetailViewController>();
        page->setParameters(params);
        app::PageManager::shareInstance()->curStack()->pushViewController(page, false);
        advance(1);
        return page;
    }
    static QVariantMap department(const QString& id, const QString& name, const QString& introduction) {
        return {{"hospDeptId", id}, {"hospDeptName", name}, {"hospDeptIntroduction", introduction}};
    }
    std::shared_ptr<booking::SubscribeFeatureDetailViewController> page;
};

} // namespace

TEST_F(FeatureDetailPageTest, ShowsTheDepartmentItWasOpenedForAndAsksForNothing) {
    show(department("2001", "产科", "产科是本院的重点专科之一，开设普通门诊、专科门诊和专家门诊。"));
    EXPECT_EQ(title(), "产科");
    home::FeatureDetailView* view = page->featureDetailView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(page->view(), view) << "the page's whole body";
    EXPECT_EQ(view->frame(), QRectF(0, 0, 320, 568));
    EXPECT_TRUE(seesText("科室介绍"));
    EXPECT_TRUE(seesText("走进专家"));
    EXPECT_TRUE(seesText("门诊时间"));
    EXPECT_TRUE(seesText("产科是本院的重点专科之一，开设普通门诊、专科门诊和专家门诊。"));
    EXPECT_TRUE(view->doctorNameLabel()->text().isEmpty());
    waitUntil([&] { return !view->deptBannerImageView()->image().isNull(); }, 3000);
    screenshot("SubscribeFeatureDetail-page");
    letTheNetworkRun(200);
    EXPECT_TRUE(requests(kRecommended).isEmpty());

    // Opened again for another department: that one shows.
    page->goBack();
    advance(1);
    show(department("2002", "围产医学", "围产医学关注孕期与新生儿的衔接。"));
    EXPECT_EQ(title(), "围产医学");
    EXPECT_TRUE(seesText("围产医学关注孕期与新生儿的衔接。"));
    EXPECT_FALSE(seesText("产科是本院的重点专科之一，开设普通门诊、专科门诊和专家门诊。"));
    EXPECT_TRUE(requests(kRecommended).isEmpty());

    // Without a name or an introduction: no title, the introduction's place empty.
    page->goBack();
    advance(1);
    show({{"hospDeptId", "2001"}});
    EXPECT_TRUE(page->title().isEmpty());
    EXPECT_TRUE(page->featureDetailView()->deptTextLabel()->text().isEmpty());
    EXPECT_EQ(page->featureDetailView()->deptTextLabel()->frame().height(), 82);
}

TEST_F(FeatureDetailPageTest, LoadingTheRecommendedDoctorsSaysOnlyWhatWentWrong) {
    show(department("2001", "产科", "介绍"));
    page->loadData();
    EXPECT_EQ(progressText(), "加载中...");
    ASSERT_TRUE(waitForAnswer(kRecommended));
    const QVariant body =
        kit::json::parse(requests(kRecommended).value(0).toMap().value("body").toString().toUtf8()).value_or(QVariant());
    EXPECT_EQ(body.toMap(), QVariantMap({{"hospDeptId", "2001"}}));
    advance(1);
    EXPECT_FALSE(progressShows());
    EXPECT_EQ(progressHistory(), QStringList{"加载中..."}) << "a success changes nothing";
    EXPECT_TRUE(page->featureDetailView()->doctorNameLabel()->text().isEmpty());

    const struct {
        const char* kind;
        QVariantMap more;
        QString shown;
    } failures[] = {
        {"flag", {{"flag", "1"}, {"message", ""}}, "获取失败"},
        {"code", {{"code", "1"}, {"message", "科室不存在"}}, "科室不存在"},
        {"status", {{"status", 500}}, "请求失败"},
        {"unparsable", {}, "请求失败"},
        {"drop", {}, "请求失败"},
    };
    int asked = 1;
    for (const auto& f : failures) {
        SCOPED_TRACE(f.kind);
        clearFaults();
        // Until cleared: the network stack sends a dropped request again by
        // itself, up to three more times.
        fault(kRecommended, f.kind, f.more);
        forgetProgressHistory();
        page->loadData();
        ASSERT_TRUE(waitUntil([&] { return requests(kRecommended).size() > asked && !progressShows(); }));
        asked = int(requests(kRecommended).size());
        advance(0.2);
        EXPECT_FALSE(progressHistory().contains(f.shown)) << "0.3 s after the reply";
        advance(0.15);   // past 0.3 s whatever the sum of the steps rounds to
        EXPECT_EQ(progressText(), f.shown);
        advance(2);
    }
    // Once the back-end answers again, so does the load.
    clearFaults();
    forgetProgressHistory();
    page->loadData();
    ASSERT_TRUE(waitForAnswer(kRecommended, asked + 1));
    advance(1);
    EXPECT_EQ(progressHistory(), QStringList{"加载中..."});
}

TEST_F(FeatureDetailPageTest, ALoadWithoutADepartmentOrLeftBeforeItsReplyShowsNothing) {
    show({{"hospDeptName", "产科"}});
    page->loadData();
    letTheNetworkRun(200);
    EXPECT_TRUE(requests(kRecommended).isEmpty());
    EXPECT_FALSE(progressShows());

    // Left while the reply is on its way: the cancelled load says nothing.
    page->goBack();
    advance(1);
    show(department("2001", "产科", "介绍"));
    fault(kRecommended, "delay", {{"delayMs", 500}, {"once", true}});
    page->loadData();
    page->goBack();
    advance(1);
    forgetProgressHistory();
    letTheNetworkRun(800);
    advance(1);
    EXPECT_TRUE(progressHistory().isEmpty());
}
