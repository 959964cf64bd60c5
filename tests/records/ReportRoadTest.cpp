// A person's way to a report: from the home tile through the card check to
// the kinds, the list newest first, a report's pages (swiped and zoomed) or
// its text; the empty kinds, a list without a patient, and the pictures that
// cannot be had.

#include "RecordsFixture.h"

#include "home/HomePageViewController.h"
#include "home/HomeTileView.h"
#include "records/ReportContentViewController.h"
#include "records/ReportListViewController.h"

#include "kit/testing/TestHttpsServer.h"
#include "kit/ui/Button.h"

#include <QBuffer>
#include <QPainter>

using namespace recordstest;

namespace {

class ReportRoadTest : public RecordsTest {
protected:
    // From the home page's "取报告单" tile through the card check.
    bool toTheKinds(const QString& card = QStringLiteral("H0001")) {
        auto* home = screenAs<home::HomePageViewController>();
        if (!home) return false;
        for (int i = 0; i < home->tiles().size(); ++i) {
            if (home->tiles()[i].title != QStringLiteral("取报告单")) continue;
            if (!kit::test::tap(home->homeView()->buttons().at(i))) return false;
            return throughTheCardCheck(card);
        }
        return false;
    }
    // A kind's list, loaded.
    bool toTheList(const QString& kind, const QString& path) {
        const int before = sent(path);
        if (!tap(kind) || !reach(QStringLiteral("S10024"))) return false;
        return waitForAnswer(path, before + 1);
    }
    records::ReportListViewController* list() const { return screenAs<records::ReportListViewController>(); }
    records::ReportContentViewController* content() const { return screenAs<records::ReportContentViewController>(); }
    QStringList rowNames() const {
        QStringList out;
        if (auto* l = list())
            for (const auto& entry : l->reportList()) out.append(entry->reportName);
        return out;
    }
    // Opens the report of that name from the list and waits for its pages.
    bool openReport(const QString& name, const QString& path) {
        const int before = sent(path);
        if (!tap(name) || !reach(QStringLiteral("S10025"))) return false;
        return waitForAnswer(path, before + 1);
    }
    // Waits for the page's picture in real time, moving the app's clock only
    // a little: the pictures' time-out runs on that clock, and a busy machine
    // must not make a slow answer look late.
    bool pageShown(int index) {
        return kit::test::waitUntil([&] {
            advance(0.002);
            auto* c = content();
            return c && c->pageImageView(index) && !c->pageImageView(index)->image().isNull();
        }, 10000);
    }
    void swipeToNextPage() {
        content()->picScrollView()->simulateDrag(QPointF(-200, 0), QPointF(-600, 0));
        advance(0.5);
    }
};

QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter(&image).fillRect(20, 20, width - 40, 40, QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST_F(ReportRoadTest, FromTheHomeTileToTheSecondPageOfAReportZoomed) {
    ASSERT_TRUE(signInAs());
    ASSERT_TRUE(toTheKinds());
    EXPECT_EQ(title(), QStringLiteral("取报告单"));
    for (const char* kind : {"检验报告", "病理报告", "B超报告", "放射报告", "查不到报告单？"})
        EXPECT_TRUE(seesText(QString::fromUtf8(kind))) << kind;
    screenshot(QStringLiteral("S300114-kinds"));

    ASSERT_TRUE(toTheList(QStringLiteral("放射报告"), QStringLiteral("/checkupreport/list.json")));
    EXPECT_EQ(title(), QStringLiteral("放射报告"));
    const QVariantMap body = lastBody(QStringLiteral("/checkupreport/list.json"));
    EXPECT_EQ(body.value(QStringLiteral("patientId")).toLongLong(), 1001);
    EXPECT_EQ(lastBodyTypes(QStringLiteral("/checkupreport/list.json")).value(QStringLiteral("patientId")),
              QStringLiteral("number"));
    EXPECT_EQ(body.value(QStringLiteral("cardNo")).toString(), QStringLiteral("H0001"));
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(body.value(QStringLiteral("mobile")).toString(), QStringLiteral("13800000001"));
    EXPECT_EQ(body.value(QStringLiteral("reportSubType")).toString(), QStringLiteral("report_radiate"));
    EXPECT_EQ(body.size(), 5);
    EXPECT_EQ(rowNames().size(), 2);
    screenshot(QStringLiteral("S10024-radiology"));

    ASSERT_TRUE(openReport(QStringLiteral("胸部CT平扫"), QStringLiteral("/checkupreport/picdetail.json")));
    EXPECT_EQ(title(), QStringLiteral("胸部CT平扫"));
    const QVariantMap picBody = lastBody(QStringLiteral("/checkupreport/picdetail.json"));
    EXPECT_EQ(picBody.keys(), (QStringList{QStringLiteral("hospitalId"), QStringLiteral("reportId")}));
    EXPECT_FALSE(picBody.value(QStringLiteral("hospitalId")).toString().isEmpty());
    ASSERT_TRUE(pageShown(0));
    auto* screen = content();
    EXPECT_EQ(screen->pageCount(), 31);
    EXPECT_EQ(screen->pageControl()->numberOfPages(), 31);
    EXPECT_EQ(screen->pageControl()->currentPage(), 0);
    // 31 dots would run past both edges of the screen: the page number shows.
    EXPECT_TRUE(screen->pageControl()->showsPageNumber());
    EXPECT_EQ(screen->pageControl()->pageNumberText(), QStringLiteral("1 / 31"));
    EXPECT_GE(screen->pageControl()->geometry().left(), 0);
    EXPECT_LE(screen->pageControl()->geometry().right(), 320);
    // The report page, 320 points wide, 30 points above the middle.
    const QRectF first = screen->pageImageView(0)->frame();
    EXPECT_DOUBLE_EQ(first.width(), 320);
    const double areaHeight = screen->picScrollView()->frame().height();
    EXPECT_NEAR(first.y(), (areaHeight - first.height()) / 2 - 30, 0.01);
    screenshot(QStringLiteral("S10025-page1"));

    swipeToNextPage();
    EXPECT_EQ(screen->pageControl()->currentPage(), 1);
    EXPECT_EQ(screen->pageControl()->pageNumberText(), QStringLiteral("2 / 31"));
    ASSERT_TRUE(pageShown(1));
    screen->pageView(1)->simulatePinch(2.0);
    advance(0.5);
    EXPECT_GT(screen->pageView(1)->zoomScale(), 1.5);
    EXPECT_LE(screen->pageView(1)->zoomScale(), 3.0);
    // Zooming a page leaves the indicator where it is.
    EXPECT_EQ(screen->pageControl()->currentPage(), 1);
    screenshot(QStringLiteral("S10025-page2-zoomed"));
    screen->pageView(1)->simulatePinch(5.0);
    advance(0.5);
    EXPECT_LE(screen->pageView(1)->zoomScale(), 3.0);

    // Back to the list: the same rows, no new request.
    const int lists = sent(QStringLiteral("/checkupreport/list.json"));
    goBack();
    ASSERT_TRUE(reach(QStringLiteral("S10024")));
    letTheNetworkRun(200);
    EXPECT_EQ(sent(QStringLiteral("/checkupreport/list.json")), lists);
    EXPECT_EQ(rowNames().size(), 2);
}

TEST_F(ReportRoadTest, ListsRunNewestFirstAndEachKindAsksItsOwnPath) {
    ASSERT_TRUE(signInAs());
    ASSERT_TRUE(toTheKinds());
    ASSERT_TRUE(toTheList(QStringLiteral("检验报告"), QStringLiteral("/report/list.json")));
    EXPECT_EQ(title(), QStringLiteral("检验报告"));
    const QVariantMap body = lastBody(QStringLiteral("/report/list.json"));
    EXPECT_FALSE(body.contains(QStringLiteral("reportSubType")));
    EXPECT_EQ(body.size(), 4);
    // 血常规 and 肝功能 3 days ago, 血脂四项 40, 尿常规 61.
    const QStringList names = rowNames();
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.mid(2), (QStringList{QStringLiteral("血脂四项"), QStringLiteral("尿常规")}));
    const auto& rows = list()->reportList();
    for (int i = 0; i + 1 < rows.size(); ++i) EXPECT_GE(rows[i]->reportTime, rows[i + 1]->reportTime);
    // The date column shows the day only.
    EXPECT_TRUE(seesText(rows.first()->reportTime.left(10)));
    screenshot(QStringLiteral("S10024-lab"));

    goBack();
    ASSERT_TRUE(reach(QStringLiteral("S300114")));
    ASSERT_TRUE(toTheList(QStringLiteral("B超报告"), QStringLiteral("/checkupreport/list.json")));
    EXPECT_EQ(title(), QStringLiteral("B超报告"));
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("腹部彩超")}));
    EXPECT_EQ(lastBody(QStringLiteral("/checkupreport/list.json")).value(QStringLiteral("reportSubType")).toString(),
              QStringLiteral("report_b"));

    // 张三 has no pathology report: the empty state, and the next opening
    // starts without it and without the rows of before.
    goBack();
    ASSERT_TRUE(reach(QStringLiteral("S300114")));
    ASSERT_TRUE(toTheList(QStringLiteral("病理报告"), QStringLiteral("/checkupreport/list.json")));
    EXPECT_TRUE(list()->emptyStateShown());
    EXPECT_TRUE(seesText(QStringLiteral("暂无报告单")));
    screenshot(QStringLiteral("S10024-empty"));
    // Shown again under a page that closes, the empty list still says so.
    open(QStringLiteral("S10007"));
    ASSERT_EQ(topPageId(), QStringLiteral("S10007"));
    screenshot(QStringLiteral("S10007-query"));
    goBack();
    ASSERT_TRUE(reach(QStringLiteral("S10024")));
    EXPECT_TRUE(list()->emptyStateShown());
    EXPECT_TRUE(seesText(QStringLiteral("暂无报告单")));
    screenshot(QStringLiteral("S10024-empty-again"));
    goBack();
    ASSERT_TRUE(reach(QStringLiteral("S300114")));
    fault(QStringLiteral("/report/list.json"), QStringLiteral("delay"), {{QStringLiteral("delayMs"), 1500}});
    ASSERT_TRUE(tap(QStringLiteral("检验报告")));
    ASSERT_TRUE(reach(QStringLiteral("S10024")));
    EXPECT_FALSE(list()->emptyStateShown());
    EXPECT_TRUE(list()->reportList().isEmpty());
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/report/list.json"), 2));
    EXPECT_EQ(rowNames().size(), 4);
}

TEST_F(ReportRoadTest, AReportWithoutPagesShowsItsTextWithMarkers) {
    ASSERT_TRUE(signInAs());
    ASSERT_TRUE(toTheKinds());
    ASSERT_TRUE(toTheList(QStringLiteral("检验报告"), QStringLiteral("/report/list.json")));
    ASSERT_TRUE(openReport(QStringLiteral("血常规"), QStringLiteral("/report/picdetail.json")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/report/textdetail.json")));
    EXPECT_EQ(lastBody(QStringLiteral("/report/textdetail.json")).keys(), QStringList{QStringLiteral("reportId")});
    auto* screen = content();
    ASSERT_TRUE(settleUntil([&] { return screen->report() != nullptr; }));
    EXPECT_FALSE(screen->patientPanel()->isHidden());
    EXPECT_TRUE(screen->picScrollView()->isHidden());
    EXPECT_TRUE(seesText(QStringLiteral("姓名:张三")));
    EXPECT_TRUE(seesText(QStringLiteral("性别:男")));
    EXPECT_TRUE(seesText(QStringLiteral("主治医生:陈立")));
    // The doctor and the diagnosis each have a line: neither runs under the other.
    EXPECT_TRUE(screen->diagnosisLabel()->text().startsWith(QStringLiteral("临床诊断:")));
    EXPECT_FALSE(screen->doctorLabel()->frame().intersects(screen->diagnosisLabel()->frame()));
    for (const char* legend : {"注：", "偏高", "偏低", "阳性", "阴性", "无状态为正常"}) EXPECT_TRUE(seesText(QString::fromUtf8(legend))) << legend;
    // One group of ten results: 35 + 20 × 10 points.
    auto* table = screen->reportContentTable();
    ASSERT_EQ(table->numberOfRows(0), 1);
    EXPECT_DOUBLE_EQ(table->rectForRow({0, 0}).height(), 235);
    auto* cell = static_cast<records::ReportContentCell*>(table->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    // The first result (WBC) is high: the up arrow 2 points right of its value.
    const auto& wbc = cell->items().front();
    EXPECT_FALSE(wbc.arrows->image().isNull());
    EXPECT_NEAR(wbc.arrows->frame().x(), wbc.value->frame().right() + 2, 0.01);
    EXPECT_TRUE(wbc.keys->image().isNull());
    screenshot(QStringLiteral("S10025-text"));

    // The panel opens to the date and the report's name, and closes again.
    EXPECT_FALSE(seesText(QStringLiteral("项目名称:血常规")));
    ASSERT_TRUE(kit::test::tap(screen->arrowButton()));
    advance(0.5);
    EXPECT_TRUE(seesText(QStringLiteral("项目名称:血常规")));
    EXPECT_GT(screen->patientPanel()->frame().height(), 95);
    EXPECT_FALSE(screen->doctorLabel()->frame().intersects(screen->diagnosisLabel()->frame()));
    screenshot(QStringLiteral("S10025-text-open"));
    ASSERT_TRUE(kit::test::tap(screen->arrowButton()));
    advance(0.5);
    EXPECT_DOUBLE_EQ(screen->patientPanel()->frame().height(), 95);
    EXPECT_FALSE(seesText(QStringLiteral("项目名称:血常规")));
}

TEST_F(ReportRoadTest, TwoQuickTapsOnThePanelArrowLeaveItClosedAndItsArrowBack) {
    ASSERT_TRUE(signInAs());
    ASSERT_TRUE(toTheKinds());
    ASSERT_TRUE(toTheList(QStringLiteral("检验报告"), QStringLiteral("/report/list.json")));
    ASSERT_TRUE(openReport(QStringLiteral("血常规"), QStringLiteral("/report/picdetail.json")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/report/textdetail.json")));
    auto* screen = content();
    ASSERT_TRUE(settleUntil([&] { return screen->report() != nullptr; }));
    kit::Button* arrow = screen->arrowButton();
    // The second tap comes within the arrow's turn: it closes what the first opened.
    ASSERT_TRUE(kit::test::tap(arrow));
    advance(0.1);
    ASSERT_TRUE(kit::test::tap(arrow));
    advance(0.5);
    EXPECT_EQ(arrow->tag(), 0);
    EXPECT_TRUE(arrow->transform().isIdentity());
    EXPECT_DOUBLE_EQ(screen->patientPanel()->frame().height(), 95);
    EXPECT_FALSE(seesText(QStringLiteral("项目名称:血常规")));
    // The next tap opens it, the arrow half a turn round.
    ASSERT_TRUE(kit::test::tap(arrow));
    EXPECT_EQ(arrow->tag(), 1);
    advance(0.5);
    EXPECT_EQ(arrow->tag(), 1);
    EXPECT_EQ(arrow->transform(), QTransform().rotate(180));
    EXPECT_TRUE(seesText(QStringLiteral("项目名称:血常规")));
}

TEST_F(ReportRoadTest, AListWithoutAPatientAsksNothingAndShowsNobodysReports) {
    ASSERT_TRUE(signInAs());
    // The home page cleared the booking selection; no patient is handed over.
    open(QStringLiteral("S10024"), {{QStringLiteral("cardNo"), QStringLiteral("H0001")}});
    advance(0.5);
    letTheNetworkRun(300);
    EXPECT_EQ(sent(QStringLiteral("/report/list.json")), 0);
    EXPECT_TRUE(list()->emptyStateShown());
    EXPECT_TRUE(list()->reportList().isEmpty());
}

TEST_F(ReportRoadTest, PicturesThatCannotBeHadLeaveTheirPagesBlank) {
    kit::test::TestHttpsServer pictures(QStringLiteral("server"), false);
    const QByteArray good = pngOf(640, 900);
    pictures.handler = [&](const kit::test::ReceivedRequest& r) {
        kit::test::CannedReply reply;
        reply.contentType = "image/png";
        if (r.path() == "/big.png") {
            reply.body = good + QByteArray(20 * 1024 * 1024, '\0');
        } else if (r.path() == "/page.html") {
            reply.contentType = "text/html";
            reply.body = "<html>not a picture</html>";
        } else {
            reply.body = good;
        }
        return reply;
    };
    ASSERT_TRUE(signInAs());
    ASSERT_TRUE(toTheKinds());
    ASSERT_TRUE(toTheList(QStringLiteral("检验报告"), QStringLiteral("/report/list.json")));
    const QStringList addresses = {
        pictures.url(QStringLiteral("/1.png")).toString(), pictures.url(QStringLiteral("/big.png")).toString(),
        pictures.url(QStringLiteral("/page.html")).toString(), QStringLiteral("/reportpages/relative.png"),
        QStringLiteral("file:///etc/hostname"), pictures.url(QStringLiteral("/6.png")).toString(),
    };
    fault(QStringLiteral("/report/picdetail.json"), QStringLiteral("reply"),
          {{QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                                                 {QStringLiteral("flag"), QStringLiteral("0")},
                                                 {QStringLiteral("fileItemPath"), addresses.join(QLatin1Char(','))}}}});
    ASSERT_TRUE(openReport(QStringLiteral("肝功能"), QStringLiteral("/report/picdetail.json")));
    auto* screen = content();
    ASSERT_TRUE(pageShown(0));
    EXPECT_EQ(screen->pageControl()->numberOfPages(), 6);
    EXPECT_FALSE(screen->pageControl()->showsPageNumber()) << "six dots fit";
    // Page after page: the big one, the page that is no picture and the two
    // addresses that are not fetched stay blank; the last one shows.
    for (int page = 1; page < 6; ++page) {
        SCOPED_TRACE(page);
        swipeToNextPage();
        EXPECT_EQ(screen->pageControl()->currentPage(), page);
        if (page == 5) {
            EXPECT_TRUE(pageShown(5));
        } else {
            EXPECT_TRUE(settleUntil([&] { return screen->pageFailed(page); }, 15000));
            EXPECT_TRUE(screen->pageImageView(page)->image().isNull());
        }
    }
    screenshot(QStringLiteral("S10025-last-of-six"));
    for (const auto& request : pictures.requests) {
        EXPECT_NE(request.path(), QByteArray("/reportpages/relative.png"));
        EXPECT_FALSE(request.has("authentication")) << "the login token went to another host";
    }
}

TEST_F(ReportRoadTest, PagingThroughThirtyOnePagesKeepsAtMostThreePicturesDecoded) {
    ASSERT_TRUE(signInAs());
    ASSERT_TRUE(toTheKinds());
    ASSERT_TRUE(toTheList(QStringLiteral("放射报告"), QStringLiteral("/checkupreport/list.json")));
    ASSERT_TRUE(openReport(QStringLiteral("胸部CT平扫"), QStringLiteral("/checkupreport/picdetail.json")));
    auto* screen = content();
    ASSERT_TRUE(pageShown(0));
    int most = 0;
    for (int page = 1; page < screen->pageCount(); ++page) {
        swipeToNextPage();
        ASSERT_EQ(screen->currentPage(), page);
        ASSERT_TRUE(pageShown(page)) << page;
        most = std::max(most, screen->decodedPageCount());
        // Pages more than one away from the one in view hold no picture.
        for (int other = 0; other < screen->pageCount(); ++other)
            if (std::abs(other - page) > 1 && screen->pageImageView(other)) {
                EXPECT_TRUE(screen->pageImageView(other)->image().isNull()) << other;
            }
    }
    EXPECT_LE(most, 3);
    EXPECT_EQ(screen->pageControl()->currentPage(), 30);
    EXPECT_EQ(screen->pageControl()->pageNumberText(), QStringLiteral("31 / 31"));
    screenshot(QStringLiteral("S10025-slice30"));
}
