// A person's way to the records of a visit: the waiting queue from the home
// tile through the card check (numbers that move with the clock, pulled to
// refresh, failures), the surgery records and notices from the home page's
// alert, and the prescriptions of a chosen patient.

#include "RecordsFixture.h"

#include "home/HomePageViewController.h"
#include "home/HomeTileView.h"
#include "push/PushMessageManager.h"
#include "records/NewWaitInfoViewController.h"
#include "records/OperationMessageListViewController.h"
#include "records/PrescriptionViewControllers.h"
#include "records/QueuePages.h"
#include "session/UserCenter.h"
#include "ui/Theme.h"
#include "ui/VTAlertView.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Button.h"

#include <QUrlQuery>

using namespace recordstest;

namespace {

// The tests count requests, wait for answers and inject faults by these paths, so each has to
// match exactly what the app requests.
const QString kWaitPath = QStringLiteral("/wait/list.json");
const QString kSurgeryPath = QStringLiteral("/surgery/list.json");
const QString kDeletePath = QStringLiteral("/surgery/delete.json");
const QString kRecipesPath = QStringLiteral("/recipe/getbydossierid.json");
const QString kDrugsPath = QStringLiteral("/manager/recipe/detail.json");

// Adds the steps several of the tests share. Most helpers return bool so that a test can wrap them
// in ASSERT_TRUE and stop at the first step that fails.
class VisitRoadTest : public RecordsTest {
protected:
    // Finds the tile by its title and taps the button with the same index, so it relies on the
    // home view listing its buttons in the order of `tiles()`. It returns false when the home page
    // is not on top or no tile has that title.
    bool tapTile(const QString& name) {
        auto* home = screenAs<home::HomePageViewController>();
        if (!home) return false;
        for (int i = 0; i < home->tiles().size(); ++i)
            if (home->tiles()[i].title == name) return kit::test::tap(home->homeView()->buttons().at(i));
        return false;
    }
    // The card check with the card it fills in, confirmed, up to `page`.
    bool confirmCardCheck(const QString& card, const QString& page) {
        if (!reach(QStringLiteral("S300111"))) return false;
        // The check page fills in the card number by itself, some time after it appears.
        // Confirming before the expected number stands in the field would send the test on with a
        // missing or different card.
        if (!kit::test::waitUntil([&] { return fieldText(QStringLiteral("请输入就诊卡号")) == card; }, 8000)) return false;
        if (!tap(QStringLiteral("确定"))) return false;
        // The caller names the target because the same check leads to different pages: S40004 from
        // the home tile, S300112 from a surgery notice.
        return reach(page);
    }
    // Looked up again on each call, so it follows whatever page is on top and does not keep a
    // pointer to one that was left.
    records::NewWaitInfoViewController* queue() const { return screenAs<records::NewWaitInfoViewController>(); }
    records::OperationMessageListViewController* surgery() const {
        return screenAs<records::OperationMessageListViewController>();
    }
    // Gives the called number of each ticket in list order, or an empty list when the queue page
    // is not on top. That lets a waiting condition poll it, together with `value(0)`, without
    // checking first.
    QStringList calledNumbers() const {
        QStringList out;
        if (auto* q = queue())
            for (const auto& ticket : q->waittingInfoList()) out.append(records::shown(ticket->currentSeq));
        return out;
    }
    // Moves the sandbox's time, from which the called numbers follow. The page shows the new
    // numbers only after it asks again, so a pull has to come after this.
    void moveSandboxClock(double seconds) {
        sandbox().control("POST", QStringLiteral("/ctl/clock"), QVariantMap{{QStringLiteral("advanceSeconds"), seconds}});
    }
    // The last code the sandbox texted to `mobile` without a type.
    QString smsCode(const QString& mobile) const {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("mobile"), mobile);
        query.addQueryItem(QStringLiteral("type"), QString());
        // A reply without a code, or one that is no JSON object, ends as an empty string here,
        // because each conversion falls back to an empty value. Callers must check for that before
        // typing the code.
        return sandbox().control("GET", QStringLiteral("/ctl/sms?") + query.toString(QUrl::FullyEncoded))
            .json.toMap().value(QStringLiteral("code")).toString();
    }
    // Pulls the queue down and waits for the new answer.
    bool pullQueue() {
        // Counted before the pull, so that an answer from an earlier load cannot end the wait.
        // After one load, for example, the wait is for answer number 2. The queue page must be on
        // top, since `queue()` is used without a check.
        const int before = sent(kWaitPath);
        kit::test::pullToRefresh(queue()->waitingTableView());
        return waitForAnswer(kWaitPath, before + 1);
    }
};

} // namespace

// Follows one queue page from the tile through a normal load, a later pull, three kinds of failure
// and a recovery. The page stays open throughout, so each part starts from the tickets the
// previous one left.
TEST_F(VisitRoadTest, TheQueueFromTheHomeTileMovesWithTheClockAndSurvivesFailures) {
    ASSERT_TRUE(signInAs());
    ASSERT_TRUE(tapTile(QStringLiteral("排队候诊")));
    ASSERT_TRUE(confirmCardCheck(QStringLiteral("H0001"), QStringLiteral("S40004")));
    ASSERT_TRUE(waitForAnswer(kWaitPath));
    EXPECT_EQ(title(), QStringLiteral("排队候诊"));
    const QVariantMap body = lastBody(kWaitPath);
    // The whole body is compared, so an additional key would fail the test as well as a wrong
    // patient or card.
    EXPECT_EQ(body, (QVariantMap{{QStringLiteral("patientId"), QStringLiteral("1001")},
                                 {QStringLiteral("cardNo"), QStringLiteral("H0001")}}));
    // The answer arriving and the page having read it are two moments, hence a second wait on the
    // list itself.
    ASSERT_TRUE(settleUntil([&] { return queue()->waittingInfoList().size() == 2; }));
    // Cardiology calls one number every 6 minutes from 20 minutes ago: 14
    // now, 18 is 张三's own; the lab calls every 3 minutes from 30.
    EXPECT_EQ(calledNumbers(), (QStringList{QStringLiteral("14"), QStringLiteral("40")}));
    // Index paths are {section, row}, so this is the first ticket, the cardiology one. The cast is
    // not checked at run time; only a missing cell is caught by the next line.
    auto* cell = static_cast<records::MyWaitingInfoCell*>(queue()->waitingTableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLabel()->text(), QStringLiteral("就诊人：张三"));
    EXPECT_EQ(cell->departLabel()->text(), QStringLiteral("心血管内科"));
    // Only the end of the text is compared here and for the person's own number, which leaves the
    // caption in front of it open.
    EXPECT_TRUE(cell->waitingNumLabel()->text().endsWith(QStringLiteral("14号 即将就诊")));
    EXPECT_TRUE(cell->myNumLabel()->text().endsWith(QStringLiteral("18 号")));
    // Three fits the numbers 15, 16 and 17, which lie between the called 14 and the person's own
    // 18.
    EXPECT_EQ(cell->allWaitingNumLabel()->text(), QStringLiteral("候诊人数：3人"));
    EXPECT_TRUE(cell->waitingRoomAddressLabel()->text().startsWith(QStringLiteral("候诊位置：门诊楼3楼")));
    screenshot(QStringLiteral("S40004-tickets"));

    // Twelve minutes on, a pull shows the numbers called since.
    moveSandboxClock(12 * 60);
    ASSERT_TRUE(pullQueue());
    ASSERT_TRUE(settleUntil([&] { return calledNumbers().value(0) == QStringLiteral("16"); }));
    EXPECT_EQ(calledNumbers().value(1), QStringLiteral("41"));
    // The pull indicator stops a second after the answer.
    advance(1.1);
    EXPECT_FALSE(queue()->refreshControl()->isRefreshing());

    // A failed refresh says so and keeps the tickets; a reply that is no
    // JSON object is a failure too, never "no tickets".
    for (const char* kind : {"status", "unparsable", "drop"}) {
        SCOPED_TRACE(kind);
        // Removes the fault of the previous round, so that each round meets its own kind alone.
        clearFaults();
        fault(kWaitPath, QString::fromLatin1(kind));
        // Without this the error text recorded in the previous round would satisfy the wait below
        // at once.
        ui::MixProgressHUD::clearRecords();
        const int before = sent(kWaitPath);
        // `pullQueue()` is not used here because it waits for an answer, while this round is over
        // when the error text shows.
        kit::test::pullToRefresh(queue()->waitingTableView());
        ASSERT_TRUE(settleUntil([&] { return shown(QStringLiteral("请求数据失败")); }, 15000));
        // Proves that the error came from a new request. More than one is accepted.
        EXPECT_GT(sent(kWaitPath), before);
        EXPECT_EQ(queue()->waittingInfoList().size(), 2);
        EXPECT_FALSE(queue()->emptyStateShown());
        advance(1.1);   // the pull indicator ends before the next pull
    }
    clearFaults();
    // The same page must load again once the faults are gone, without being reopened.
    ASSERT_TRUE(pullQueue());
    ASSERT_TRUE(settleUntil([&] { return queue()->waittingInfoList().size() == 2; }));
    EXPECT_FALSE(queue()->emptyStateShown());
}

TEST_F(VisitRoadTest, AQueueWithoutAPatientAsksNothingAndAnEmptyOneSaysSo) {
    ASSERT_TRUE(signInAs());
    // The page is opened without a contact or a card number, so it has nobody to ask for.
    open(QStringLiteral("S40004"), {{QStringLiteral("nextPageId"), QStringLiteral("S40004")}});
    advance(0.5);
    // Time and network both get a chance to run first; otherwise a count of zero would only mean
    // that a request had not left yet.
    letTheNetworkRun(300);
    EXPECT_EQ(sent(kWaitPath), 0);
    EXPECT_TRUE(queue()->emptyStateShown());
    EXPECT_TRUE(seesText(QStringLiteral("暂无候诊信息")));
    screenshot(QStringLiteral("S40004-empty"));

    // 赵丽 has no ticket: chosen in the queue chooser (which hands "contact").
    goBack();
    open(QStringLiteral("S40005"));
    ASSERT_TRUE(settleUntil([&] { return seesText(QStringLiteral("赵丽")); }));
    screenshot(QStringLiteral("S40005-patients"));
    ASSERT_TRUE(tap(QStringLiteral("赵丽")));
    ASSERT_TRUE(reach(QStringLiteral("S40004")));
    ASSERT_TRUE(waitForAnswer(kWaitPath));
    EXPECT_EQ(lastBody(kWaitPath).value(QStringLiteral("patientId")).toString(), QStringLiteral("1004"));
    // Waits for the empty state and not for an empty list, because the list is empty before the
    // answer has been read too.
    ASSERT_TRUE(settleUntil([&] { return queue()->emptyStateShown(); }));
    EXPECT_TRUE(queue()->waittingInfoList().isEmpty());
}

TEST_F(VisitRoadTest, ASurgeryNoticeLeadsToTheRecordsAndMessagesWhichDeleteAndMarkRead) {
    // The result is dropped on purpose: the shared manager, whose messages and unread count are
    // checked later, is asked for before the sign-in and the first push.
    PushMessageManager::shareInstance();
    ASSERT_TRUE(signInAs());
    ASSERT_NE(session::UserCenter::shareCenter().profile(), nullptr);
    const QString userId = session::UserCenter::shareCenter().profile()->userId;
    // The push server has to know the user before anything is sent, or the notice could find no
    // receiver and the count of 1 below would fail.
    ASSERT_TRUE(waitUntil([&] { return onPushServer(userId); }, 15000));
    ASSERT_EQ(sendPush(userId, {{QStringLiteral("title"), QStringLiteral("手术预约成功")},
                                {QStringLiteral("message"), QStringLiteral("腹腔镜胆囊切除术已预约")}}),
              1);
    ASSERT_TRUE(waitUntil([&] { return !alertText().isEmpty(); }));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("现在就去")));
    advance(0.5);
    ASSERT_TRUE(confirmCardCheck(QStringLiteral("H0001"), QStringLiteral("S300112")));
    ASSERT_TRUE(waitForAnswer(kSurgeryPath));
    EXPECT_EQ(lastBody(kSurgeryPath), (QVariantMap{{QStringLiteral("patientId"), QStringLiteral("1001")},
                                                   {QStringLiteral("cardNo"), QStringLiteral("H0001")}}));
    // This pointer is used to the end of the test. The page stays in place while a single message
    // is open on top of it, and the test returns to that same page.
    auto* screen = surgery();
    ASSERT_TRUE(settleUntil([&] { return screen->operationMessages().size() == 3; }));
    EXPECT_EQ(title(), QStringLiteral("手术预约"));
    EXPECT_TRUE(seesText(QStringLiteral("腹腔镜胆囊切除术")));
    EXPECT_TRUE(seesText(QStringLiteral("预约成功")));
    EXPECT_TRUE(seesText(QStringLiteral("已手术 ")));
    // Following the home page's alert does not count as reading the notice, so the dot is still
    // there.
    EXPECT_FALSE(screen->redCircleView()->isHidden());
    screenshot(QStringLiteral("S300112-records"));

    // Deleting the second record asks first; "取消" leaves it.
    auto deleteButton = [&](int row) {
        // Looked up on each call, so a row number means the row as it stands at that moment. The
        // cast fits only while the table shows records; the same table later holds message cells.
        auto* cell = static_cast<records::OperationRecordCell*>(screen->tableView()->cellForRow({0, row}));
        return cell ? cell->deleteBtn() : nullptr;
    };
    // Kept so that the end of the test can tell which records went, not just how many.
    const auto second = screen->operationMessages().at(1);
    ASSERT_TRUE(kit::test::tap(deleteButton(1)));
    // The text counts from one, the table from zero: row 1 is asked about as number 2.
    EXPECT_EQ(ui::VTAlertView::records().last().message, QStringLiteral("删除第2条预约，删除后将无法恢复，您是否确认删除？"));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("取消")));
    EXPECT_EQ(screen->operationMessages().size(), 3);
    // A failed deletion keeps the record.
    fault(kDeletePath, QStringLiteral("unparsable"));
    ASSERT_TRUE(kit::test::tap(deleteButton(1)));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("删除")));
    ASSERT_TRUE(settleUntil([&] { return shown(QStringLiteral("删除失败")) || !progressHistory().isEmpty(); }));
    ASSERT_TRUE(waitForAnswer(kDeletePath));
    // Leaves time for a late success text, so that its absence in the next check means something.
    advance(0.5);
    EXPECT_FALSE(shown(QStringLiteral("删除成功")));
    ASSERT_EQ(screen->operationMessages().size(), 3);
    clearFaults();
    // Two deletions one after the other: both go through, each its own record.
    const auto first = screen->operationMessages().at(0);
    ASSERT_TRUE(kit::test::tap(deleteButton(1)));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("删除")));
    // The second deletion is started without waiting for the first. Row 1 was taken first, so its
    // removal in between cannot shift row 0, and the alert names number 1 either way.
    ASSERT_TRUE(kit::test::tap(deleteButton(0)));
    EXPECT_EQ(ui::VTAlertView::records().last().message, QStringLiteral("删除第1条预约，删除后将无法恢复，您是否确认删除？"));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("删除")));
    // The broken reply above was the first answer on this path, so these two deletions bring the
    // count to three.
    ASSERT_TRUE(waitForAnswer(kDeletePath, 3, 15000));
    ASSERT_TRUE(settleUntil([&] { return screen->operationMessages().size() == 1; }));
    // Comparing the records themselves catches a deletion that removed the right number of rows
    // but the wrong ones.
    EXPECT_FALSE(screen->operationMessages().contains(second));
    EXPECT_FALSE(screen->operationMessages().contains(first));
    EXPECT_TRUE(shown(QStringLiteral("删除成功")));
    EXPECT_FALSE(screen->emptyRecordsShown());

    // The messages: the notice, unread; opening it marks it read.
    ASSERT_TRUE(kit::test::tap(screen->rightBtn()));
    EXPECT_EQ(title(), QStringLiteral("手术消息"));
    ASSERT_EQ(screen->tableView()->numberOfRows(0), 1);
    EXPECT_TRUE(seesText(QStringLiteral("手术预约成功")));
    auto* messageCell = static_cast<records::OperationMessageCell*>(screen->tableView()->cellForRow({0, 0}));
    ASSERT_NE(messageCell, nullptr);
    EXPECT_FALSE(messageCell->redCircleView()->isHidden());
    screenshot(QStringLiteral("S300112-messages"));
    ASSERT_TRUE(tap(QStringLiteral("手术预约成功")));
    ASSERT_TRUE(reach(QStringLiteral("S300113")));
    // Already zero while the message is open; going back is not what marks it read.
    EXPECT_EQ(PushMessageManager::shareInstance().unReadNumber(), 0);
    goBack();
    ASSERT_TRUE(reach(QStringLiteral("S300112")));
    advance(0.2);
    EXPECT_TRUE(screen->redCircleView()->isHidden());
    // The page comes back to its messages, not to the records it first opened with.
    EXPECT_EQ(title(), QStringLiteral("手术消息"));
    EXPECT_EQ(sent(kSurgeryPath), 1) << "coming back only shows the rows again";

    // A notice while the page is on top shows at once: first row, with its
    // dot, and no alert of the home page.
    ASSERT_EQ(sendPush(userId, {{QStringLiteral("title"), QStringLiteral("手术时间调整")},
                                {QStringLiteral("message"), QStringLiteral("改至周五上午")}}),
              1);
    ASSERT_TRUE(settleUntil([&] { return screen->tableView()->numberOfRows(0) == 2; }));
    // Gives an alert time to appear, so that the empty alert text checked below is a real result.
    advance(0.5);
    ASSERT_EQ(PushMessageManager::shareInstance().messages().size(), 2);
    // The newest message comes first, ahead of the one that has been read.
    EXPECT_EQ(PushMessageManager::shareInstance().messages().first()->title, QStringLiteral("手术时间调整"));
    EXPECT_FALSE(screen->redCircleView()->isHidden());
    EXPECT_TRUE(alertText().isEmpty());
}

TEST_F(VisitRoadTest, SurgeryRecordsEmptyOrFailedKeepTheMessagesReachable) {
    ASSERT_TRUE(signInAs());
    // The sandbox's own records are replaced by a well-formed reply with no items. It must lead to
    // the empty page, not to the failure text.
    fault(kSurgeryPath, QStringLiteral("reply"),
          {{QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                                                 {QStringLiteral("flag"), QStringLiteral("0")},
                                                 {QStringLiteral("items"), QVariantList()}}}});
    open(QStringLiteral("S300112"), {{QStringLiteral("contactId"), QStringLiteral("1001")},
                                     {QStringLiteral("cardNo"), QStringLiteral("H0001")}});
    ASSERT_TRUE(waitForAnswer(kSurgeryPath));
    auto* screen = surgery();
    ASSERT_TRUE(settleUntil([&] { return screen->emptyRecordsShown(); }));
    EXPECT_TRUE(screen->tableView()->isHidden());
    screenshot(QStringLiteral("S300112-empty"));
    // The table was hidden because there were no records. Switching to the messages has to bring
    // it back and take the empty notice away.
    ASSERT_TRUE(kit::test::tap(screen->rightBtn()));
    EXPECT_FALSE(screen->emptyRecordsShown());
    EXPECT_FALSE(screen->tableView()->isHidden());

    // Failures: the fixed text, no rows, and never a success.
    for (const char* kind : {"status", "unparsable", "drop"}) {
        SCOPED_TRACE(kind);
        clearFaults();
        fault(kSurgeryPath, QString::fromLatin1(kind));
        ui::MixProgressHUD::clearRecords();
        // Leaves the page of the previous round, so that the next one starts without rows and an
        // empty list cannot be confused with old content.
        goBack();
        open(QStringLiteral("S300112"), {{QStringLiteral("contactId"), QStringLiteral("1001")},
                                         {QStringLiteral("cardNo"), QStringLiteral("H0001")}});
        ASSERT_TRUE(settleUntil([&] { return shown(QStringLiteral("请求数据失败")); }, 15000));
        EXPECT_EQ(title(), QStringLiteral("手术预约"));
        // Asked through `surgery()` again, because `screen` belongs to the page that was left at
        // the start of the loop.
        EXPECT_TRUE(surgery()->operationMessages().isEmpty());
    }
    clearFaults();
    goBack();
    open(QStringLiteral("S300112"), {{QStringLiteral("contactId"), QStringLiteral("1001")},
                                     {QStringLiteral("cardNo"), QStringLiteral("H0001")}});
    ASSERT_TRUE(settleUntil([&] { return surgery()->operationMessages().size() == 3; }));
}

TEST_F(VisitRoadTest, PrescriptionsOfAChosenPatientAndTheirDrugs) {
    ASSERT_TRUE(signInAs());
    open(QStringLiteral("S10052"));
    ASSERT_TRUE(settleUntil([&] { return seesText(QStringLiteral("张三")); }));
    ASSERT_TRUE(tap(QStringLiteral("张三")));
    ASSERT_TRUE(reach(QStringLiteral("S10050")));
    ASSERT_TRUE(waitForAnswer(kRecipesPath));
    EXPECT_EQ(title(), QStringLiteral("张三"));
    // Prescriptions are requested by patient alone; a card number in the body would fail this
    // comparison.
    EXPECT_EQ(lastBody(kRecipesPath), (QVariantMap{{QStringLiteral("patientId"), QStringLiteral("1001")}}));
    auto* list = screenAs<records::PrescriptionListViewController>();
    ASSERT_TRUE(settleUntil([&] { return list->prescriptionList().size() == 3; }));
    // The row is found and tapped by the date the list itself delivered, so the test does not
    // depend on a fixed date.
    const QString newest = list->prescriptionList().first()->feeDate;
    EXPECT_TRUE(seesText(newest));
    screenshot(QStringLiteral("S10050-list"));

    ASSERT_TRUE(tap(newest));
    ASSERT_TRUE(reach(QStringLiteral("S10051")));
    ASSERT_TRUE(waitForAnswer(kDrugsPath));
    EXPECT_EQ(lastBody(kDrugsPath), (QVariantMap{{QStringLiteral("recipeId"), QStringLiteral("RX20261201")}}));
    auto* detail = screenAs<records::PrescriptionInfoViewController>();
    ASSERT_TRUE(settleUntil([&] { return detail->drugList().size() == 3; }));
    advance(0.5);
    EXPECT_TRUE(detail->lblPatientInfo()->text().startsWith(QStringLiteral("姓名:张三\t\t\t性别:男\t\t年龄:")));
    EXPECT_EQ(detail->lblDoctorInfo()->text(), QStringLiteral("收费时间:%1").arg(newest));
    EXPECT_TRUE(seesText(QStringLiteral("x1盒")));
    // Few drugs: the table is as high as its rows.
    double rows = 0;
    // Adds up the heights the page reports for its three rows, which the table's frame must equal
    // exactly, with no blank space or cut-off row.
    for (int r = 0; r < 3; ++r) rows += detail->heightForRow(detail->tableView(), {0, r});
    EXPECT_DOUBLE_EQ(detail->tableView()->frame().height(), rows);
    screenshot(QStringLiteral("S10051-drugs"));

    // Back to the list: the same rows, no new request; a failed detail says so.
    goBack();
    ASSERT_TRUE(reach(QStringLiteral("S10050")));
    // The count is still that of the first load, which shows that returning sends nothing.
    EXPECT_EQ(sent(kRecipesPath), 1);
    ASSERT_EQ(list->prescriptionList().size(), 3);
    fault(kDrugsPath, QStringLiteral("unparsable"));
    ui::MixProgressHUD::clearRecords();
    ASSERT_TRUE(tap(list->prescriptionList().at(1)->feeDate));
    ASSERT_TRUE(reach(QStringLiteral("S10051")));
    // The envelope's own text for a broken reply ("请求失败"), after 0.3 s.
    ASSERT_TRUE(settleUntil([&] { return shown(QStringLiteral("请求失败")); }, 15000));
    EXPECT_TRUE(detail->drugList().isEmpty());
}

// A code confirms the mobile of a chosen patient here, and the account's own profile must come out
// unchanged, both in what is sent and in what is held locally.
TEST_F(VisitRoadTest, AChooserConfirmsAPatientsMobileByCodeAndLeavesTheAccountsOwn) {
    ASSERT_TRUE(signInAs());
    open(QStringLiteral("S10053"));
    ASSERT_TRUE(settleUntil([&] { return seesText(QStringLiteral("张小明")); }));
    screenshot(QStringLiteral("S10053-patients"));
    ASSERT_TRUE(tap(QStringLiteral("张小明")));
    ASSERT_TRUE(reach(QStringLiteral("S10045")));
    const QString code = smsCode(QStringLiteral("13911110003"));
    // Stops here if no code was sent, instead of typing an empty one and failing later with a less
    // clear message.
    ASSERT_FALSE(code.isEmpty());
    ASSERT_TRUE(type(QStringLiteral("请输入验证码"), code));
    ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
    ASSERT_TRUE(reach(QStringLiteral("S300114")));
    // The code page must not send the patient's number as a change to the account's profile.
    EXPECT_EQ(sent(QStringLiteral("/user/profile/updateinfo.json")), 0);
    ASSERT_NE(session::UserCenter::shareCenter().profile(), nullptr);
    EXPECT_EQ(session::UserCenter::shareCenter().profile()->mobile, QStringLiteral("13800000001"));
    // The kinds lead to the chosen patient's reports.
    const int before = sent(QStringLiteral("/report/list.json"));
    ASSERT_TRUE(tap(QStringLiteral("检验报告")));
    ASSERT_TRUE(reach(QStringLiteral("S10024")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/report/list.json"), before + 1));
    // Converted to a number first, so the check holds whether the id is sent as text or as a
    // number.
    EXPECT_EQ(lastBody(QStringLiteral("/report/list.json")).value(QStringLiteral("patientId")).toLongLong(), 1003);

    // The prescription chooser refuses a patient without an ID card, and the
    // queue by card number refuses a number that cannot be one.
    goBack();
    open(QStringLiteral("S40006"));
    // One input has letters but no digit, one has a space inside, and one is 40 characters long. A
    // number such as H0001 is accepted elsewhere, so letters alone are not the reason for refusal.
    for (const char* bad : {"abcd", "12 34", "1234567890123456789012345678901234567890"}) {
        SCOPED_TRACE(bad);
        ui::MixProgressHUD::clearRecords();
        auto* field = screenAs<records::NewWaitingViewController>()->inputTextField();
        field->setText(QString::fromLatin1(bad));
        ASSERT_TRUE(tap(QStringLiteral("查询")));
        EXPECT_TRUE(shown(QStringLiteral("就诊卡号格式不正确")));
        EXPECT_EQ(topPageId(), QStringLiteral("S40006"));
    }
    // Nothing else in this test opens a queue, so zero covers all three attempts.
    EXPECT_EQ(sent(QStringLiteral("/wait/list.json")), 0);
}

TEST_F(VisitRoadTest, TheCardNumberAndDepartmentQueuePagesUseTheStoredNumber) {
    ASSERT_TRUE(signInAs());
    open(QStringLiteral("S40006"));
    screenAs<records::NewWaitingViewController>()->inputTextField()->setText(QStringLiteral("H0002"));
    ASSERT_TRUE(tap(QStringLiteral("查询")));
    ASSERT_TRUE(reach(QStringLiteral("S40004")));
    ASSERT_TRUE(waitForAnswer(kWaitPath));
    EXPECT_EQ(lastBody(kWaitPath).value(QStringLiteral("cardNo")).toString(), QStringLiteral("H0002"));
    ASSERT_TRUE(settleUntil([&] { return queue()->waittingInfoList().size() == 1; }));
    EXPECT_TRUE(seesText(QStringLiteral("就诊人：王芳")));

    // The department page: both choices, then the department's queue of the
    // card queried last.
    open(QStringLiteral("S40007"));
    auto* page = screenAs<records::WaitingViewController>();
    ui::MixProgressHUD::clearRecords();
    // With nothing chosen the page asks for the hospital first. The same button asks for the
    // department once a hospital is set.
    ASSERT_TRUE(tap(QStringLiteral("查看候症")));
    EXPECT_TRUE(shown(QStringLiteral("请选择医院")));
    ASSERT_TRUE(kit::test::tap(page->hospitalTable()->selectButton()));
    // Lets the list finish opening before its height is measured.
    advance(0.4);
    EXPECT_DOUBLE_EQ(page->hospitalTable()->frame().height(), 240);
    // The list's grey sides show beside its white rows.
    const QImage shot = page->hospitalTable()->grab().toImage();
    const double ratio = shot.devicePixelRatio();
    // The closed header is 40 high and the rows are 40 apart, so the first row runs from 40 to 80
    // with its middle at 60.
    for (double y : {60.0, 100.0, 140.0}) {   // the middle of each row
        SCOPED_TRACE(y);
        EXPECT_EQ(shot.pixelColor(0, int(y * ratio)), ui::theme::lightGrey());
        EXPECT_EQ(shot.pixelColor(shot.width() - 1, int(y * ratio)), ui::theme::lightGrey());
        EXPECT_EQ(shot.pixelColor(int(150 * ratio), int(y * ratio)), QColor(Qt::white));
    }
    screenshot(QStringLiteral("S40007-hospitals"));
    auto* row = dynamic_cast<records::DropListCell*>(page->hospitalTable()->listTable()->cellForRow({0, 1}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("22"));
    EXPECT_EQ(row->nameLabel()->frame().x(), 10);
    ASSERT_TRUE(tap(QStringLiteral("22")));
    advance(0.4);
    EXPECT_EQ(page->hospitalTable()->selectedContent()->text(), QStringLiteral("22"));
    // Choosing a row closes the list again, down to the header's height.
    EXPECT_DOUBLE_EQ(page->hospitalTable()->frame().height(), 40);
    ASSERT_TRUE(tap(QStringLiteral("查看候症")));
    EXPECT_TRUE(shown(QStringLiteral("请选择科室")));
    ASSERT_TRUE(kit::test::tap(page->departmentTable()->selectButton()));
    advance(0.4);
    ASSERT_TRUE(tap(QStringLiteral("bb")));
    advance(0.4);
    // The query by card number was already counted on this path, so the wait below has to start
    // from the present count.
    const int before = sent(kWaitPath);
    ASSERT_TRUE(tap(QStringLiteral("查看候症")));
    ASSERT_TRUE(reach(QStringLiteral("S10008")));
    EXPECT_EQ(title(), QStringLiteral("bb"));
    ASSERT_TRUE(waitForAnswer(kWaitPath, before + 1));
    // Only the card number queried last is sent. The chosen hospital and department are not part
    // of the request; the department shows up in the title.
    EXPECT_EQ(lastBody(kWaitPath), (QVariantMap{{QStringLiteral("cardNo"), QStringLiteral("H0002")}}));
    auto* list = screenAs<records::WaitingInfoViewController>();
    ASSERT_TRUE(settleUntil([&] { return list->waittingInfoList().size() == 1; }));
    EXPECT_TRUE(seesText(QStringLiteral("诊区位置：门诊楼2楼A区 妇科候诊区")));
    // The records are read into their model; the load's start is kept.
    EXPECT_EQ(records::shown(list->waittingInfoList().first()->waitingRoomAddress),
              QStringLiteral("门诊楼2楼A区 妇科候诊区"));
    EXPECT_TRUE(list->lastRefreshDate().isValid());
    // Compared with the kit's clock, and equality is allowed because both times can fall in the
    // same instant.
    EXPECT_LE(list->lastRefreshDate(), kit::currentDateTime());
    screenshot(QStringLiteral("S10008-card"));
    // A broken reply is a failure, not an empty queue.
    fault(kWaitPath, QStringLiteral("unparsable"));
    ui::MixProgressHUD::clearRecords();
    kit::test::pullToRefresh(list->waitingInfotable());
    ASSERT_TRUE(settleUntil([&] { return shown(QStringLiteral("请求数据失败")); }, 15000));
    EXPECT_FALSE(list->emptyStateShown());
}
