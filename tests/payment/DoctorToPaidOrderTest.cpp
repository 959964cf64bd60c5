// The roads a person walks from the home page to a paid order, through the
// real screens against the sandbox: the appointment road (home tile,
// department, doctor list, doctor page, confirm, SMS code, pay type, wallet,
// order list) and the same-day road (the same-day departments, which no home
// tile names, the same-day doctors and doctor page, same-day confirm, placed
// order, wallet, same-day list); signing in and real-name authentication met
// on the way; the expert page's extra-slot application; booking again from
// an order.
//
// Seeded: 产科 (2001) lists 宋菲 (3001, expert team, a session today),
// 朱安宁, 莫怀瑾, then 3004 (no team), whose first session 5014 (in three
// days) has 7 places. 梁嘉禾 (3503, 岑渡 产科 2101) is in team 11 and has no
// bookable session.

#include "../booking/BookingTestSupport.h"

#include "booking/JiaHaoViewController.h"
#include "booking/OrderResult.h"
#include "booking/OrderSuccessInfo.h"
#include "booking/SubscribeCell.h"
#include "booking/SubscribeDetailViewController.h"
#include "doctors/DenghoDoctorListViewController.h"
#include "doctors/DoctorInfoViewControllerBase.h"
#include "doctors/ExpertInfoViewController.h"
#include "doctors/JiaHaoView.h"
#include "home/HomePageViewController.h"
#include "home/HomeTileView.h"
#include "session/Profile.h"
#include "session/UserCenter.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/services/PaymentCashier.h"
#include "kit/testing/ControlTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/WebView.h"

#include <memory>

namespace {

using booktest::Answer;
using booktest::run;

const QString kDoctor = QStringLiteral("/doctor/doctordetail/getinfobyid.json");
const QString kSchedules = QStringLiteral("/doctor/doctorshiftcase/list.json");
const QString kDepartments = QStringLiteral("/hospital/department/listbyhospitalid.json");
const QString kDoctorList = QStringLiteral("/doctor/doctorsearch/list.json");
const QString kSameDayDepartments = QStringLiteral("/external/dept/queryForDengho.json");
const QString kSameDayDoctors = QStringLiteral("/doctor/registereddoctor/list.json");
const QString kOrderDetail = QStringLiteral("/order/orderinfo/detail.json");
const QString kOrderList = QStringLiteral("/order/orderinfo/list.json");

class DoctorToPaidOrderTest : public booktest::BookingScreenTest {
protected:
    home::HomePageViewController* home() const { return screenAs<home::HomePageViewController>(); }
    DoctorInfoViewControllerBase* doctorPage() const { return screenAs<DoctorInfoViewControllerBase>(); }

    // The home page, loaded, and one of its tiles tapped (the picture
    // button above the title).
    void fromHomeTap(const QString& tile) {
        open(QStringLiteral("S10000"));        ASSERT_TRUE(waitForAnswer(QStringLiteral("/hospital/hospitalarticle/getbanner.json")));
        advance(1);
        home::HomePageViewController* page = home();
        ASSERT_TRUE(page && page->homeView());
        const QList<kit::Button*> buttons = page->homeView()->buttons();
        for (int i = 0; i < page->tiles().size() && i < buttons.size(); ++i) {
            if (page->tiles().at(i).title != tile) continue;
            ASSERT_TRUE(kit::test::tap(buttons.at(i)));
            advance(1);
            return;
        }
        FAIL() << "no tile " << tile.toStdString();
    }
    // The account's profile as the booking gate reads it (the home page
    // loads it after a sign-in).
    bool profileLoaded(const QString& account) {
        advance(1.5);
        return waitUntil([this, account] {
            const auto profile = session::UserCenter::shareCenter().profile();
            if (profile && profile->mobile == account) return true;
            kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadProfile"));
            letTheNetworkRun(300);
            return false;
        });
    }
    void tapListRow(int row) {
        scrollTo(0, row);
        kit::test::settle();
        ASSERT_TRUE(kit::test::tapRow(table(), {0, row}));        advance(1);
    }
    // The doctor page on top with its doctor and schedules shown.
    void doctorPageShown(const QString& pageId, int schedules = 1) {
        ASSERT_EQ(topPageId(), pageId);
        ASSERT_TRUE(waitForAnswer(kSchedules, schedules));        kit::test::settle();
        advance(0.5);
        ASSERT_TRUE(doctorPage());
        ASSERT_FALSE(doctorPage()->scheduleList().isEmpty());
    }
    // Taps the schedule row of the session on the doctor page on top.
    void tapSchedule(const QString& shiftCaseId) {
        DoctorInfoViewControllerBase* page = doctorPage();
        ASSERT_TRUE(page);
        int row = -1;
        for (int i = 0; i < page->scheduleList().size(); ++i)
            if (kit::stringValue(page->scheduleList().at(i)->ID) == shiftCaseId) row = i;
        ASSERT_GE(row, 0) << shiftCaseId.toStdString();
        kit::test::scrollToRow(page->tableView(), {page->scheduleSection(), row});
        ASSERT_TRUE(kit::test::tapRow(page->tableView(), {page->scheduleSection(), row}));
        advance(1);
    }
    // The appointment road from the home tile to doctor 3004's page.
    void toAppointmentDoctorPage() {
        ASSERT_NO_FATAL_FAILURE(fromHomeTap(QStringLiteral("预约挂号")));
        ASSERT_EQ(topPageId(), QStringLiteral("S10002"));
        ASSERT_TRUE(waitForAnswer(kDepartments));
        ASSERT_TRUE(tap(QStringLiteral("产科")));
        ASSERT_EQ(topPageId(), QStringLiteral("S10011"));
        ASSERT_TRUE(waitForAnswer(kDoctorList));
        kit::test::settle();
        ASSERT_NO_FATAL_FAILURE(tapListRow(3));
        ASSERT_NO_FATAL_FAILURE(doctorPageShown(QStringLiteral("S10016")));
        ASSERT_EQ(kit::stringValue(doctorPage()->doctor() ? doctorPage()->doctor()->ID : QVariant()), QStringLiteral("3004"));
    }
    void signInOnThePage(const QString& account) {
        ASSERT_EQ(topPageId(), QStringLiteral("S10017"));
        ASSERT_TRUE(type(QStringLiteral("请输入账号"), account));
        ASSERT_TRUE(type(QStringLiteral("请输入密码"), QStringLiteral("123456")));
        ASSERT_TRUE(tap(QStringLiteral("登录")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/account/login.json")));
        ASSERT_TRUE(waitUntil([] { return session::UserCenter::shareCenter().isLogined(); }));
        advance(1);
    }
    // Pays the order with the wallet on the cashier the last tap opened.
    void confirmInTheWallet() {
        ASSERT_TRUE(waitUntil([] { return !kit::PaymentCashier::showing().isEmpty(); }));
        ASSERT_TRUE(tap(QStringLiteral("确认支付")));
    }
    bool sawProgress(const QString& text) {
        return waitUntil([text] {
            for (const auto& r : ui::MixProgressHUD::records())
                if (r.text == text) return true;
            return false;
        });
    }
    // The sandbox's view of an order: "state", "action", "places" left.
    QVariantMap orderState(const QString& orderNo) const {
        return sandbox().control("GET", "/ctl/payment/order?orderNo=" + orderNo).json.toMap();
    }
    // Places left in a session of a doctor.
    int placesLeft(const QString& doctorId, const QString& shiftCaseId) {
        ScheduleListTask task;
        const Answer a = run([&](auto done) {
            task.startTaskWithParams({{QStringLiteral("doctorId"), doctorId}, {QStringLiteral("type"), QStringLiteral("0")}}, done);
        });
        for (const auto& s : net::DataTools::models<doctors::Schedule>(a.data))
            if (kit::stringValue(s->ID) == shiftCaseId) return kit::intValue(s->orderNum);
        return -1;
    }
    // The order as a list row hands it on.
    static QVariant orderRecord(const QString& orderNo, qint64 fee, int orderType) {
        return kit::wrap(net::makeModel<booking::OrderResult>(
            {{"orderNo", orderNo}, {"clinicFee", fee}, {"orderType", orderType}, {"action", 1}}));
    }
    // The newest order of the list on top: its doctor and its state.
    QStringList newestOrderRow() {
        auto* cell = dynamic_cast<booking::SubscribeCell*>(scrollTo(0));
        if (!cell) return {};
        return {cell->doctorNameLabel()->text(), cell->stateLabel()->text()};
    }
    // The order list on top shows the order first, paid; the sandbox has it
    // paid with one place of its session taken.
    void paidInListAndSandbox(const QString& listPage, const QString& doctorName, const QString& orderNo, int placesBefore) {
        ASSERT_EQ(topPageId(), listPage);
        ASSERT_TRUE(waitForAnswer(kOrderList));
        advance(0.5);
        EXPECT_EQ(newestOrderRow(), (QStringList{doctorName, QStringLiteral("已支付")}));
        screenshot(listPage + QStringLiteral("-road-paid"));
        const QVariantMap state = orderState(orderNo);
        EXPECT_EQ(state.value(QStringLiteral("state")), QVariant(QStringLiteral("paid")));
        EXPECT_EQ(state.value(QStringLiteral("places")).toInt(), placesBefore - 1);
    }
    // On the same-day confirm: the patient picked from the list, and the
    // same-day configuration asked for.
    void pickPatientOnSameDayConfirm() {
        ASSERT_TRUE(tap(QStringLiteral("请选择就诊人")));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S30013"));
        ASSERT_TRUE(waitForAnswer(path(kPatients)));
        ASSERT_TRUE(tap(QStringLiteral("张三")));
        advance(0.6);
        ASSERT_EQ(topPageId(), QStringLiteral("S10048"));
        ASSERT_TRUE(waitForAnswer(path(kSameDayConfig)));
    }
    QString orderNoOnTop() const {
        const auto info = kit::unwrap<booking::OrderSuccessInfo>(topParameters().value(QStringLiteral("orderSucInfo")));
        return info ? kit::stringValue(info->ID) : QString();
    }
};

TEST_F(DoctorToPaidOrderTest, AppointmentFromTheHomeTileToAPaidOrderPastAFailedSubmission) {
    ASSERT_TRUE(signIn());
    ASSERT_NO_FATAL_FAILURE(toAppointmentDoctorPage());
    ASSERT_TRUE(profileLoaded(seededAccount()));
    const int placesBefore = placesLeft(QStringLiteral("3004"), QStringLiteral("5014"));
    ASSERT_EQ(placesBefore, 7);
    const QString doctorName = kit::stringValue(doctorPage()->doctor()->name);
    screenshot(QStringLiteral("S10016-road"));

    ASSERT_NO_FATAL_FAILURE(tapSchedule(QStringLiteral("5014")));
    ASSERT_EQ(topPageId(), QStringLiteral("S10041"));
    EXPECT_EQ(topParameters().value(QStringLiteral("shiftCaseId")), QVariant(QStringLiteral("5014")));
    ASSERT_TRUE(waitForAnswer(path(kPayType)));
    advance(0.1);
    EXPECT_EQ(rowTexts().value(0), QStringLiteral("就诊人: 张三"));
    EXPECT_EQ(lastBody(kConfig).value(QStringLiteral("shiftCaseId")), QVariant(QStringLiteral("5014")));
    ASSERT_TRUE(type(QStringLiteral("就诊卡后三位"), QStringLiteral("123")));
    screenshot(QStringLiteral("S10041-road"));
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10056")) << lastError().toStdString();
    ASSERT_TRUE(waitForAnswer(path(kCode)));
    const QString code = orderCodeFor(QStringLiteral("5014"));
    ASSERT_EQ(code.size(), 6);

    // The connection drops, then the server fails: each time a clear
    // message over the SMS page, which stays for another try.
    struct Failure {
        const char* what;
        const char* kind;
        QVariantMap more;
    };
    const QList<Failure> failures = {
        {"connection dropped", "drop", {}},
        {"server error", "status", {{QStringLiteral("status"), 500}}},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        clearFaults();
        QVariantMap more = f.more;
        more.insert(QStringLiteral("times"), 4);   // the network stack tries a dropped POST again
        fault(path(kSubmit), QLatin1String(f.kind), more);
        ui::MixProgressHUD::clearRecords();
        const int before = int(requests(path(kSubmit)).size());
        ASSERT_NO_FATAL_FAILURE(submitCode(code));
        ASSERT_TRUE(waitForAnswer(path(kSubmit), before + 1));
        advance(0.5);
        EXPECT_EQ(lastError(), QStringLiteral("请求失败"));
        EXPECT_EQ(topPageId(), QStringLiteral("S10056"));
    }
    EXPECT_EQ(placesLeft(QStringLiteral("3004"), QStringLiteral("5014")), placesBefore);
    clearFaults();
    ASSERT_NO_FATAL_FAILURE(submitCode(code));
    ASSERT_TRUE(waitUntil([this] { return topPageId() == QStringLiteral("S10055"); }));
    advance(1);
    const QString orderNo = orderNoOnTop();
    ASSERT_FALSE(orderNo.isEmpty());
    EXPECT_EQ(screenAs<app::PMViewController>()->backPageId(), QStringLiteral("S10041"));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/pay/paychannellist.json")));
    advance(0.1);
    EXPECT_TRUE(seesText(QStringLiteral("¥100.0 元")));
    screenshot(QStringLiteral("S10055-road"));

    // The wallet.
    ASSERT_TRUE(tap(QStringLiteral("支付宝支付")));
    ASSERT_TRUE(tap(QStringLiteral("立即支付")));
    ASSERT_NO_FATAL_FAILURE(confirmInTheWallet());
    ASSERT_TRUE(sawProgress(QStringLiteral("支付成功")));
    advance(1);
    advance(1);
    // This order paid, one place taken, no second order.
    ASSERT_NO_FATAL_FAILURE(paidInListAndSandbox(QStringLiteral("S30001"), doctorName, orderNo, placesBefore));
    EXPECT_EQ(placesLeft(QStringLiteral("3004"), QStringLiteral("5014")), placesBefore - 1);
}

TEST_F(DoctorToPaidOrderTest, SameDayFromTheSameDayDepartmentsToAPaidRegistrationInItsList) {
    ASSERT_TRUE(signIn());
    // No home tile names the same-day list; the home page's tile handler
    // opens it as it opens the appointment list.
    open(QStringLiteral("S10000"));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/hospital/hospitalarticle/getbanner.json")));
    session::OrderInfoManager::shareManager()->clear();
    session::OrderInfoManager::shareManager()->orderType = 2;
    open(QStringLiteral("S10030"), {{QStringLiteral("curOrderType"), 2}});
    ASSERT_EQ(topPageId(), QStringLiteral("S10030"));
    ASSERT_TRUE(waitForAnswer(kSameDayDepartments));
    ASSERT_TRUE(profileLoaded(seededAccount()));
    ASSERT_TRUE(tap(QStringLiteral("产科")));
    ASSERT_EQ(topPageId(), QStringLiteral("S10031"));
    ASSERT_TRUE(waitForAnswer(kSameDayDoctors));
    kit::test::settle();
    ASSERT_NO_FATAL_FAILURE(tapListRow(0));
    ASSERT_NO_FATAL_FAILURE(doctorPageShown(QStringLiteral("S10047")));
    DoctorInfoViewControllerBase* page = doctorPage();
    EXPECT_EQ(page->segmBtn()->titleForSegment(1), QStringLiteral("当日挂号"));
    // The first bookable session: today's (the same-day list shows doctors
    // with a session today, and sessions come in date order).
    doctors::SchedulePtr session;
    for (const auto& s : page->scheduleList())
        if (!session && s->status == doctors::ScheduleStatusBookable) session = s;
    ASSERT_TRUE(session);
    const QString shiftCaseId = kit::stringValue(session->ID);
    const QString doctorId = kit::stringValue(page->doctor()->ID);
    const QString doctorName = kit::stringValue(page->doctor()->name);
    const int placesBefore = placesLeft(doctorId, shiftCaseId);
    screenshot(QStringLiteral("S10047-road"));

    ASSERT_NO_FATAL_FAILURE(tapSchedule(shiftCaseId));
    ASSERT_EQ(topPageId(), QStringLiteral("S10048"));
    EXPECT_EQ(title(), QStringLiteral("挂号信息"));
    ASSERT_NO_FATAL_FAILURE(pickPatientOnSameDayConfirm());
    advance(0.1);
    EXPECT_EQ(lastBody(kSameDayConfig).value(QStringLiteral("shiftCaseId")), QVariant(shiftCaseId));
    EXPECT_EQ(rowTexts().value(1), QStringLiteral("支付方式: 支付宝"));
    ASSERT_TRUE(type(QStringLiteral("就诊卡后三位"), QStringLiteral("789")));
    screenshot(QStringLiteral("S10048-road"));
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    ASSERT_TRUE(waitForAnswer(path(kSameDaySubmit)));
    advance(1);
    EXPECT_TRUE(requests(path(kCode)).isEmpty());   // no SMS step
    ASSERT_EQ(topPageId(), QStringLiteral("S10033"));
    const QString orderNo = orderNoOnTop();
    ASSERT_FALSE(orderNo.isEmpty());
    ASSERT_TRUE(waitForAnswer(kOrderDetail));
    advance(0.5);
    screenshot(QStringLiteral("S10033-road"));

    ASSERT_TRUE(tap(QStringLiteral("立即支付")));
    ASSERT_NO_FATAL_FAILURE(confirmInTheWallet());
    ASSERT_TRUE(waitUntil([this] { return seesText(QStringLiteral("支付完成")); }));
    ASSERT_TRUE(tap(QStringLiteral("支付完成")));
    advance(1);
    advance(1);
    ASSERT_NO_FATAL_FAILURE(paidInListAndSandbox(QStringLiteral("S30015"), doctorName, orderNo, placesBefore));
}

TEST_F(DoctorToPaidOrderTest, ALaterSessionOnTheSameDayPageIsRefusedByTheSameDayConfirmWithAClearMessage) {
    // The same-day page lists the doctor's two weeks; only today's sessions
    // are registered on the day. 5002 of 3001 lies four days ahead.
    ASSERT_TRUE(signIn());
    open(QStringLiteral("S10000"));
    ASSERT_TRUE(profileLoaded(seededAccount()));
    open(QStringLiteral("S10047"), {{QStringLiteral("doctorId"), QStringLiteral("3001")},
                                    {QStringLiteral("deptId"), QStringLiteral("2001")},
                                    {QStringLiteral("deptName"), QStringLiteral("产科")},
                                    {QStringLiteral("doctorListType"), QStringLiteral("2")},
                                    {QStringLiteral("curOrderType"), 2}});
    ASSERT_NO_FATAL_FAILURE(doctorPageShown(QStringLiteral("S10047")));
    const int placesBefore = placesLeft(QStringLiteral("3001"), QStringLiteral("5002"));
    ASSERT_NO_FATAL_FAILURE(tapSchedule(QStringLiteral("5002")));
    ASSERT_EQ(topPageId(), QStringLiteral("S10048"));
    ASSERT_NO_FATAL_FAILURE(pickPatientOnSameDayConfirm());
    advance(1);
    EXPECT_EQ(lastError(), QStringLiteral("该号源不是当日号源"));
    EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("请选择就诊人")});
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    advance(1);
    EXPECT_TRUE(requests(path(kSameDaySubmit)).isEmpty());
    EXPECT_EQ(placesLeft(QStringLiteral("3001"), QStringLiteral("5002")), placesBefore);
}

TEST_F(DoctorToPaidOrderTest, ASignedOutPersonSignsInOnTheWayAndComesBackToTheSchedule) {
    // A verified account goes on to the confirm screen; one without
    // verification passes real-name authentication first.
    struct Case {
        const char* name;
        QString account;
        bool realName;
    };
    const QList<Case> cases = {
        {"verified", QStringLiteral("13800000001"), false},
        {"not verified", QStringLiteral("13800000004"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signOut();
        ASSERT_NO_FATAL_FAILURE(toAppointmentDoctorPage());
        ASSERT_NO_FATAL_FAILURE(tapSchedule(QStringLiteral("5014")));
        ASSERT_NO_FATAL_FAILURE(signInOnThePage(c.account));
        // Back on the doctor page, the schedule still chosen.
        ASSERT_EQ(topPageId(), QStringLiteral("S10016"));
        ASSERT_TRUE(profileLoaded(c.account));
        ASSERT_NO_FATAL_FAILURE(tapSchedule(QStringLiteral("5014")));
        if (c.realName) {
            ASSERT_EQ(topPageId(), QStringLiteral("S30019"));
            EXPECT_EQ(topParameters().value(QStringLiteral("nextPageId")), QVariant(QStringLiteral("S10041")));
            ASSERT_TRUE(type(QStringLiteral("真实姓名"), QStringLiteral("王小明")));
            ASSERT_TRUE(type(QStringLiteral("身份证号码"), QStringLiteral("110101199003071233")));
            ASSERT_TRUE(tap(QStringLiteral("提交")));
            ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/profile/updateinfo.json")));
            advance(1);
        }
        ASSERT_EQ(topPageId(), QStringLiteral("S10041"));
        EXPECT_EQ(topParameters().value(QStringLiteral("shiftCaseId")), QVariant(QStringLiteral("5014")));
        EXPECT_EQ(topParameters().value(QStringLiteral("action")), QVariant(QStringLiteral("0")));
        auto* selection = session::OrderInfoManager::shareManager();
        ASSERT_TRUE(selection->selectedSchedule);
        EXPECT_EQ(kit::stringValue(selection->selectedSchedule->ID), QStringLiteral("5014"));
        ASSERT_TRUE(selection->selectedDoctor);
        EXPECT_EQ(kit::stringValue(selection->selectedDoctor->ID), QStringLiteral("3004"));
        if (!c.realName) {
            // The verified account's default patient is there to book for.
            ASSERT_TRUE(waitForAnswer(path(kPayType)));
            advance(0.1);
            EXPECT_EQ(rowTexts().value(0), QStringLiteral("就诊人: 张三"));
        }
        open(QStringLiteral("S10000"));
        advance(1);
    }
}

TEST_F(DoctorToPaidOrderTest, TheExpertPagesApplyButtonOpensTheApplicationFormForThatTeamAndDoctor) {
    ASSERT_TRUE(signIn());
    open(QStringLiteral("S30030"), {{QStringLiteral("doctorId"), QStringLiteral("3503")},
                                    {QStringLiteral("expertId"), QStringLiteral("3503")},
                                    {QStringLiteral("deptId"), QStringLiteral("2101")},
                                    {QStringLiteral("deptName"), QStringLiteral("产科")},
                                    {QStringLiteral("doctorListType"), QStringLiteral("2")},
                                    {QStringLiteral("type"), 0},
                                    {QStringLiteral("curOrderType"), 1}});
    ASSERT_TRUE(waitForAnswer(kDoctor));
    ASSERT_TRUE(waitForAnswer(kSchedules));
    kit::test::settle();
    advance(0.5);
    auto* expert = screenAs<ExpertInfoViewController>();
    ASSERT_TRUE(expert && expert->jiahaoView());
    ASSERT_FALSE(expert->jiahaoView()->jiahaoBtn()->isHidden());   // no session to book
    screenshot(QStringLiteral("S30030-road-apply"));
    ASSERT_TRUE(tap(QStringLiteral("申请加号")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/my/jiahao/plusentry.json")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S30031"));
    EXPECT_EQ(topParameters().value(QStringLiteral("teamId")), QVariant(QStringLiteral("11")));
    EXPECT_EQ(topParameters().value(QStringLiteral("expertId")), QVariant(QStringLiteral("3503")));
    auto* form = screenAs<booking::JiaHaoPageViewController>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(waitUntil([form] { return form->webView() && form->webView()->isBridgeInstalled(); }, 20000));
    // What the back-end's page received: the form for that team, with that
    // doctor chosen once the team's doctors have loaded.
    struct Answer {
        bool pending = false;
        QString text;
    };
    auto answer = std::make_shared<Answer>();
    ASSERT_TRUE(waitUntil([&] {
        if (!answer->pending) {
            answer->pending = true;
            form->webView()->evaluateScript(
                QStringLiteral("document.getElementById('team').textContent + '|' + document.getElementById('expert').value"),
                [answer](const QVariant& v) {
                    answer->text = v.toString();
                    answer->pending = false;
                });
        }
        return answer->text == QStringLiteral("高危妊娠专家团队|3503");
    }, 20000)) << answer->text.toStdString();
}

TEST_F(DoctorToPaidOrderTest, BookingAgainFromAnOrderLandsOnItsDoctorsPageOfItsKind) {
    // Seeded orders of the account that offer "复诊预约": a visited
    // appointment and a cancelled same-day registration.
    struct Case {
        const char* orderNo;
        int orderType;
        QString doctorPage;
    };
    const QList<Case> cases = {
        {"20261201000005", 1, QStringLiteral("S10016")},
        {"20261201000008", 2, QStringLiteral("S10047")},
    };
    ASSERT_TRUE(signIn());
    int details = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderNo);
        open(QStringLiteral("S30003"), {{QStringLiteral("orderParam"), orderRecord(QString::fromLatin1(c.orderNo), 0, c.orderType)}});
        ASSERT_TRUE(waitForAnswer(kOrderDetail, ++details));
        advance(0.5);
        auto* detail = screenAs<booking::SubscribeDetailViewController>();
        ASSERT_TRUE(detail && detail->order());
        const QString doctorId = kit::stringValue(detail->order()->expertId);
        ASSERT_FALSE(doctorId.isEmpty());
        const int doctorsAsked = int(requests(kDoctor).size());
        ASSERT_TRUE(tap(QStringLiteral("复诊预约")));
        advance(1);
        advance(1);
        ASSERT_EQ(topPageId(), c.doctorPage);
        ASSERT_TRUE(waitForAnswer(kDoctor, doctorsAsked + 1));
        EXPECT_EQ(booktest::bodyOf(requests(kDoctor).last()).value(QStringLiteral("doctorId")), QVariant(doctorId));
        ASSERT_TRUE(waitUntil([this] { return doctorPage() && doctorPage()->doctor(); }));
        EXPECT_EQ(kit::stringValue(doctorPage()->doctor()->ID), doctorId);
        ASSERT_TRUE(waitForAnswer(kSchedules, 1));
        open(QStringLiteral("S10000"));
        advance(1);
    }
}

} // namespace
