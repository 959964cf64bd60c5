// The doctor pages driven as a person would, against the seeded hospital:
// 朱安宁 (3002) of 产科 holds clinics on both campuses (产科 2001 on 湖滨院区,
// 2101 on 岑渡院区) and belongs to the 高危妊娠 expert team, as does 3001.

#include "kit/testing/Printers.h"

#include "ScreenTest.h"

#include "app/PMNavigationController.h"
#include "app/PageManager.h"
#include "doctors/CustomSegmentControl.h"
#include "doctors/DoctorInfoCardCell.h"
#include "doctors/DoctorInfoViewControllerBase.h"
#include "doctors/ExpertInfoViewController.h"
#include "doctors/JiaHaoView.h"
#include "doctors/ScheduleCell.h"
#include "home/BranchManage.h"
#include "home/Hospital.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"
#include "session/OrderInfoManager.h"
#include "session/Profile.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/ControlTesting.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"

#include <QLabel>

#include <algorithm>

namespace {

// These paths serve two purposes: they look up the requests recorded so far and they name the
// request that a fault is placed on.
const QString kDoctor = QStringLiteral("/doctor/doctordetail/getinfobyid.json");
const QString kSchedules = QStringLiteral("/doctor/doctorshiftcase/list.json");
const QString kPlusEntry = QStringLiteral("/my/jiahao/plusentry.json");
const QString kHospital = QStringLiteral("/hospital/hospitaldetail/getinfobyid.json");
// The two values expected in the "hospital" header. The first is also the flag of the campus that
// atHome() insists on, so it is the value a test expects once a doctor page has been left.
const QString kLakeside = QStringLiteral("QHEXXGZ_HJGLVUMS_HBYQ01");
const QString kCendu = QStringLiteral("QHEXXGZ_HJGLVUMS_CDYQ02");

// A recorded body is either a map already or JSON text. Text that doesn't parse becomes an empty
// map, so a check on one of its fields fails instead of crashing the test.
QVariantMap bodyOf(const QVariant& entry) {
    const QVariant body = entry.toMap().value(QStringLiteral("body"));
    if (kit::isMap(body)) return body.toMap();
    return kit::json::parse(body.toString().toUtf8()).value_or(QVariant()).toMap();
}

// With no requests the index is -1, for which value() answers an empty variant. The caller then
// gets an empty map and not an access out of range.
QVariantMap lastBody(const QVariantList& requests) { return bodyOf(requests.value(requests.size() - 1)); }

QString header(net::VantoroHttpClient& client) {
    return client.httpHeaders().value(QStringLiteral("hospital"), QStringLiteral("<none>"));
}

// A schedule reply entry.
QVariantMap schedule(const QString& id, const QString& date, const QString& apm, int status, int price = 1000) {
    // Each entry names department 2001, also when the strip has asked for 2101, because a canned
    // reply doesn't depend on the request. A price of 1000 is shown on the row as "10.0".
    return {{QStringLiteral("shiftCaseId"), id},        {QStringLiteral("date"), date},
            {QStringLiteral("apm"), apm},               {QStringLiteral("status"), status},
            {QStringLiteral("price"), price},           {QStringLiteral("clinicType"), QStringLiteral("专家门诊")},
            {QStringLiteral("hospDeptId"), QStringLiteral("2001")}, {QStringLiteral("hospDeptName"), QStringLiteral("产科")}};
}

// The tests share one way of counting: requests are recorded per path from the start of a test and
// are not reset between visits. A wait therefore names a total, such as the third schedule request
// of the test, and a test that opens pages in a loop has to take the count so far into account.
class DoctorPageTest : public apptest::ScreenTest {
protected:
    // Both look at the current screen at the time of the call. After a tap that opens another page
    // they no longer give the doctor page, so a test that still needs it must keep the pointer
    // beforehand.
    DoctorInfoViewControllerBase* page() const { return screenAs<DoctorInfoViewControllerBase>(); }
    ExpertInfoViewController* expertPage() const { return screenAs<ExpertInfoViewController>(); }

    // The home page with its campuses, the first one chosen.
    void atHome() {
        open(QStringLiteral("S10000"));
        // The campus list has to be there before the first one can be chosen from it. A campus
        // that is already selected is kept, and the last check then makes sure it is the one the
        // header checks count on.
        ASSERT_TRUE(waitUntil([] { return home::BranchManage::shareInstance().hasList(); }));
        auto& branches = home::BranchManage::shareInstance();
        if (!branches.selectedBranch()) branches.setSelectedBranch(branches.branchs().value(0));
        ASSERT_EQ(branches.selectedBranch()->flag, kLakeside);
    }
    // Opens a doctor page as the appointment doctor list would, and waits
    // for the doctor and the schedules.
    void openDoctor(const QString& pageId, const QString& doctorId, QVariantMap more = {}) {
        // These are defaults: an entry in `more` with the same key replaces its value, so passing
        // "curOrderType" 2 turns the appointment flow into the same-day one.
        QVariantMap params{{QStringLiteral("doctorId"), doctorId},
                           {QStringLiteral("deptId"), QStringLiteral("2001")},
                           {QStringLiteral("deptName"), QStringLiteral("产科")},
                           {QStringLiteral("doctorListType"), QStringLiteral("2")},
                           {QStringLiteral("curOrderType"), 1}};
        for (auto it = more.begin(); it != more.end(); ++it) params.insert(it.key(), it.value());
        // Counted before the page opens, so that an answer from an earlier visit can't end the
        // wait below too soon.
        const int doctors = int(requests(kDoctor).size());
        open(pageId, params);
        ASSERT_TRUE(waitForAnswer(kDoctor, doctors + 1));
        kit::test::settle();
    }
    // `count` is the total number of schedule answers since the test began, not the number of new
    // ones. The outcome is returned and not asserted here, because an assertion in a helper would
    // only leave the helper and let the test go on.
    bool schedulesIn(int count) {
        const bool ok = waitForAnswer(kSchedules, count);
        kit::test::settle();
        advance(0.5);
        return ok;
    }
    // Answers -1 when there is no page or no table, which can't be mistaken for a section without
    // rows.
    int rows(int section) const { return page() && page()->tableView() ? page()->tableView()->numberOfRows(section) : -1; }
    // Passing the page lets a test tap it again after the first tap has put another screen on top,
    // when page() would no longer find it. The row is scrolled into view first, as a table only
    // keeps cells for rows near its visible part.
    void tapSchedule(int row, DoctorInfoViewControllerBase* p = nullptr) {
        if (!p) p = page();
        ASSERT_TRUE(p);
        kit::test::scrollToRow(p->tableView(), {p->scheduleSection(), row});
        ASSERT_TRUE(kit::test::tapRow(p->tableView(), {p->scheduleSection(), row}));
    }
    // This reply has no "once", so it answers each later schedule request too, whatever department
    // is asked for, until clearFaults() is called or another fault takes its place.
    void replySchedules(const QVariantList& items) {
        fault(kSchedules, QStringLiteral("reply"),
              {{QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                                                    {QStringLiteral("flag"), QStringLiteral("0")},
                                                    {QStringLiteral("items"), items}}}});
    }
    // The seeded doctor's reply with `changes` merged in.
    void replyDoctor(const QVariantMap& changes) {
        // The defaults describe a doctor with a single department, 2001 on campus 1001. Changes
        // replace whole top-level values: a "hospDeptList" given by a test takes the place of this
        // list and isn't merged into it.
        QVariantMap doctor{{QStringLiteral("code"), QStringLiteral("0")},
                           {QStringLiteral("flag"), QStringLiteral("0")},
                           {QStringLiteral("doctorId"), QStringLiteral("3009")},
                           {QStringLiteral("doctorName"), QStringLiteral("林若溪")},
                           {QStringLiteral("departmentId"), QStringLiteral("2001")},
                           {QStringLiteral("departmentName"), QStringLiteral("产科")},
                           {QStringLiteral("hospDeptList"),
                            QVariantList{QVariantMap{{QStringLiteral("hospitalId"), QStringLiteral("1001")},
                                                     {QStringLiteral("departmentId"), QStringLiteral("2001")},
                                                     {QStringLiteral("departmentName"), QStringLiteral("产科")}}}}};
        for (auto it = changes.begin(); it != changes.end(); ++it) doctor.insert(it.key(), it.value());
        // Only the next doctor request gets this reply. A test that opens the page again has to
        // call this again, or it meets the seeded doctor.
        fault(kDoctor, QStringLiteral("reply"), {{QStringLiteral("reply"), doctor}, {QStringLiteral("once"), true}});
    }
    // Signs in and waits for the account's profile (the home page loads it a
    // moment after the sign-in), which the booking gate reads.
    bool signInWithProfile(const QString& account = apptest::ScreenTest::seededAccount()) {
        // A failed sign-in ends here, without waiting for a profile that can't come.
        return signIn(account) && profileLoaded(account);
    }
    // The signed-in account's profile, as the booking gate reads it.
    bool profileLoaded(const QString& account) {
        advance(1.5);   // the home page's own reload after a sign-in or sign-out
        // The profile of the account before may still be in place, so having one isn't enough: its
        // mobile number must be that of the wanted account. Each unsuccessful look asks for a
        // reload and gives it 300 ms before the next.
        return waitUntil([this, account] {
            const auto profile = session::UserCenter::shareCenter().profile();
            if (profile && profile->mobile == account) return true;
            kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadProfile"));
            letTheNetworkRun(300);
            return false;
        });
    }
    // No page or no strip gives an empty list, so a comparison with the expected titles fails
    // cleanly instead of following a null pointer.
    QStringList stripTitles() const {
        QStringList titles;
        if (auto* strip = page() ? page()->segabcBtn() : nullptr)
            for (int i = 0; i < strip->numberOfSegments(); ++i) titles << strip->titleForSegment(i);
        return titles;
    }
    // The ids run from the bottom of the stack to the top, so the one before the last belongs to
    // the page right under the current one. A page without page info adds an empty id, which keeps
    // the positions of the others right.
    QStringList stack() const {
        QStringList ids;
        auto* top = topScreen();
        if (!top || !top->navigationController()) return ids;
        for (const auto& vc : top->navigationController()->viewControllers())
            if (auto* pm = qobject_cast<app::PMViewController*>(vc.get())) ids << (pm->pageInfo() ? pm->pageInfo()->ID : QString());
        return ids;
    }
};

} // namespace

TEST_F(DoctorPageTest, AppointmentPageShowsTheDoctorTheStripTheSchedulesAndTheRules) {
    atHome();
    auto* order = session::OrderInfoManager::shareManager();
    // Set before the page opens, because the strip reads this selection when it picks its first
    // department.
    order->selectedDeparment = net::makeModel<session::Department>(
        {{QStringLiteral("deptId"), QStringLiteral("2001")}, {QStringLiteral("deptName"), QStringLiteral("产科")}});
    openDoctor(QStringLiteral("S10016"), QStringLiteral("3002"));
    ASSERT_TRUE(schedulesIn(1));
    auto* p = page();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->title(), QStringLiteral("朱安宁"));
    const QVariantMap asked = lastBody(requests(kDoctor));
    EXPECT_EQ(asked.value(QStringLiteral("doctorId")), QVariant(QStringLiteral("3002")));
    EXPECT_EQ(asked.value(QStringLiteral("returnQrCodeUrl")), QVariant(qint64(0)));
    EXPECT_EQ(asked.value(QStringLiteral("departmentId")), QVariant(QStringLiteral("2001")));
    // The shared booking selection already holds the doctor here, before any schedule has been
    // tapped.
    ASSERT_TRUE(order->selectedDoctor);
    EXPECT_EQ(kit::stringValue(order->selectedDoctor->ID), QStringLiteral("3002"));

    // Booking segment, the strip of both campuses' departments, the own one
    // preselected by the booking selection's department id.
    EXPECT_TRUE(p->onBookingSegment());
    EXPECT_EQ(p->segmBtn()->titleForSegment(1), QStringLiteral("预约挂号"));
    EXPECT_EQ(stripTitles(), QStringList({QStringLiteral("产科(湖滨)"), QStringLiteral("产科(岑渡)")}));
    // The strip's tag holds the index of the chosen segment: 0 is 产科(湖滨), which is why campus 1001
    // and department 2001 are expected below.
    EXPECT_EQ(p->segabcBtn()->tag(), 0);
    EXPECT_EQ(p->selectBranchHospitalId(), QStringLiteral("1001"));
    const QVariantMap plan = lastBody(requests(kSchedules));
    EXPECT_EQ(plan.value(QStringLiteral("hospDeptId")), QVariant(QStringLiteral("2001")));
    EXPECT_EQ(plan.value(QStringLiteral("doctorId")), QVariant(QStringLiteral("3002")));
    EXPECT_EQ(plan.value(QStringLiteral("type")), QVariant(QStringLiteral("0")));

    // One row per schedule, the time as "date weekday half-day".
    ASSERT_FALSE(p->scheduleList().isEmpty());
    // Section 1 has exactly one row per schedule here, with no message row added to them.
    EXPECT_EQ(rows(1), p->scheduleList().size());
    const auto first = p->scheduleList().first();
    // Scrolling to the row makes the table create its cell; without that there may be none to
    // inspect.
    auto* cell = qobject_cast<ScheduleCell*>(kit::test::scrollToRow(p->tableView(), {1, 0}));
    ASSERT_TRUE(cell);
    const QString date = kit::stringValue(first->date);
    EXPECT_EQ(cell->lblTime()->text(), QStringLiteral("%1 %2 %3").arg(date, DoctorInfoViewControllerBase::weekFromDateString(date),
                                                                        kit::stringValue(first->apm)));
    // The rules: the hospital's, the department's and the doctor's, the two
    // headings coloured.
    EXPECT_TRUE(p->subRuleText().contains(QStringLiteral("科室规则:\n\n产科每日上午")));
    EXPECT_TRUE(p->subRuleText().endsWith(QStringLiteral("医生规则:\n\n请提前 15 分钟到诊区签到，过号需重新排队。\n")));
    // Two coloured runs are expected, in the order of the text. Each run's start is an offset into
    // the whole text, so taking 5 characters from there must give the heading "医生规则:" with its
    // colon. An offset that is out by one would colour the wrong characters.
    ASSERT_EQ(p->subRuleRuns().size(), 2);
    EXPECT_EQ(p->subRuleText().mid(p->subRuleRuns()[1].start, 5), QStringLiteral("医生规则:"));
    EXPECT_EQ(p->subRuleRuns()[0].color, kit::rgb(0, 166, 150));
    screenshot(QStringLiteral("S10016-booking"));

    // Called directly, without the button: the first call opens the rules. The tap itself and the
    // scrolling that follows are covered by TheRulesButtonScrollsTheRulesRowIntoView.
    p->orderDisplay();
    kit::test::settle();
    EXPECT_TRUE(p->rulesOpen());
    screenshot(QStringLiteral("S10016-rules-open"));

    kit::test::tapSegment(p->segmBtn(), QStringLiteral("医生简介"));
    kit::test::settle();
    EXPECT_FALSE(p->onBookingSegment());
    // The same section now has a single row, however many schedules were listed in it before the
    // switch.
    EXPECT_EQ(rows(1), 1);
    EXPECT_TRUE(seesText(QStringLiteral(" 擅长:")));
    EXPECT_TRUE(seesText(QStringLiteral(" 简介:")));
    screenshot(QStringLiteral("S10016-introduction"));
}

TEST_F(DoctorPageTest, CampusHeaderFollowsTheStripAndComesBackOnEveryRoadOut) {
    enum class Way { BackButton, RouterBack, PopTo };
    struct Road {
        const char* name;
        Way way;
    };
    // Each way leaves the page by a different route through the code: the page's own button
    // handler, the router's back, and a jump to a page lower in the stack. The header has to come
    // back on all three.
    const QList<Road> roads = {
        {"round back button", Way::BackButton},
        {"router back (gesture, system back)", Way::RouterBack},
        {"pop to the home page", Way::PopTo},
    };
    atHome();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        openDoctor(QStringLiteral("S10016"), QStringLiteral("3002"));
        // Taken after the page has opened, so the page's own first schedule request is already in
        // the number. The first wait is therefore for `asked` itself, and each tap on the strip
        // adds one to it.
        const int asked = int(requests(kSchedules).size());
        ASSERT_TRUE(schedulesIn(asked));
        ASSERT_EQ(stripTitles().size(), 2);
        // The other campus's department: both clients ask that campus.
        kit::test::tapSegment(page()->segabcBtn(), QStringLiteral("产科(岑渡)"));
        ASSERT_TRUE(schedulesIn(asked + 1));
        EXPECT_EQ(lastBody(requests(kSchedules)).value(QStringLiteral("hospDeptId")), QVariant(QStringLiteral("2101")));
        // The first check covers the request that was really sent, the next two the header each
        // shared client will use from now on. There are two clients, and changing just one of them
        // would send later requests to different campuses.
        EXPECT_EQ(lastHeader(kSchedules, QStringLiteral("hospital")), kCendu);
        EXPECT_EQ(header(net::VantoroHttpClient::shareClient()), kCendu);
        EXPECT_EQ(header(net::VantoroHttpClientNew::shareClient()), kCendu);
        // Back to the own campus's department: the chosen campus again.
        kit::test::tapSegment(page()->segabcBtn(), QStringLiteral("产科(湖滨)"));
        ASSERT_TRUE(schedulesIn(asked + 2));
        EXPECT_EQ(lastHeader(kSchedules, QStringLiteral("hospital")), kLakeside);
        // The page has to be left while the other campus is in force. Left from its own campus,
        // the header would already be right and the checks at the end would prove nothing.
        kit::test::tapSegment(page()->segabcBtn(), QStringLiteral("产科(岑渡)"));
        ASSERT_TRUE(schedulesIn(asked + 3));

        switch (road.way) {
        case Way::BackButton: page()->gotoBackButton(); break;
        case Way::RouterBack: goBack(); break;
        // Opening the home page takes the doctor page off the stack without its back button or the
        // router's back being used.
        case Way::PopTo: open(QStringLiteral("S10000")); break;
        }
        advance(1);
        EXPECT_NE(topPageId(), QStringLiteral("S10016"));
        EXPECT_EQ(header(net::VantoroHttpClient::shareClient()), kLakeside);
        EXPECT_EQ(header(net::VantoroHttpClientNew::shareClient()), kLakeside);
    }
}

TEST_F(DoctorPageTest, GoingOnToSignInOrBookingKeepsTheSwitchedCampus) {
    atHome();
    // Status 4 is the one a tap takes onwards to booking. The reply stays in force for all the
    // visits below, so row 0 can be booked on both campuses.
    replySchedules({schedule(QStringLiteral("9001"), QStringLiteral("2030-03-01"), QStringLiteral("上午"), 4)});
    openDoctor(QStringLiteral("S10016"), QStringLiteral("3002"));
    ASSERT_TRUE(schedulesIn(1));
    kit::test::tapSegment(page()->segabcBtn(), QStringLiteral("产科(岑渡)"));
    ASSERT_TRUE(schedulesIn(2));
    // Signed out: the sign-in page comes over the doctor page.
    tapSchedule(0);
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10017"));
    // Covered by another page is not the same as left: the campus chosen on the strip must last as
    // long as the doctor page is on the stack.
    EXPECT_EQ(header(net::VantoroHttpClient::shareClient()), kCendu);
    goBack();
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10016"));
    // The profile has to be in before the next tap, since the booking gate would otherwise judge
    // the user without it and could open another page than the booking screen.
    ASSERT_TRUE(signInWithProfile());
    tapSchedule(0);
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10041"));
    EXPECT_EQ(header(net::VantoroHttpClient::shareClient()), kCendu);
    EXPECT_EQ(header(net::VantoroHttpClientNew::shareClient()), kCendu);
    // Back on the doctor page and then out of it: the chosen campus.
    goBack();
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10016"));
    EXPECT_EQ(header(net::VantoroHttpClient::shareClient()), kCendu);
    goBack();
    advance(1);
    EXPECT_EQ(header(net::VantoroHttpClient::shareClient()), kLakeside);

    // From the booking screen straight home, past the doctor page: the
    // chosen campus too.
    openDoctor(QStringLiteral("S10016"), QStringLiteral("3002"));
    // The totals go on from the first visit: opening the page and switching the strip made
    // requests 1 and 2 there, and they make 3 and 4 here.
    ASSERT_TRUE(schedulesIn(3));
    kit::test::tapSegment(page()->segabcBtn(), QStringLiteral("产科(岑渡)"));
    ASSERT_TRUE(schedulesIn(4));
    tapSchedule(0);
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10041"));
    EXPECT_EQ(header(net::VantoroHttpClient::shareClient()), kCendu);
    // The doctor page is under the booking screen when both go at once, so putting the header back
    // can't depend on the doctor page being the one on top.
    open(QStringLiteral("S10000"));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10000"));
    EXPECT_EQ(header(net::VantoroHttpClient::shareClient()), kLakeside);
    EXPECT_EQ(header(net::VantoroHttpClientNew::shareClient()), kLakeside);
}

TEST_F(DoctorPageTest, ABookableScheduleGoesThroughTheGateWithTheSelectionWritten) {
    // The flow decides the confirm screen: the appointment confirm, or the
    // same-day confirm when the page came from the same-day lists
    // ("curOrderType" 2), on the plain and the expert pages alike.
    struct Case {
        const char* name;
        QString account;   // empty: signed out
        QString doctorPage;
        int orderType;
        QString page;       // the page the tap opens
        QString nextPage;   // its "nextPageId", when real-name authentication comes first
    };
    const QString appointment = QStringLiteral("S10041");
    const QString sameDay = QStringLiteral("S10048");
    // The order type decides, not the page: S10047 opened with type 1 still leads to S10041, and
    // with type 2 to S10048. An unverified account gets S30019 first, and the confirm page that
    // would have opened travels along as "nextPageId". Signed out, S10017 comes first whatever the
    // type.
    const QList<Case> cases = {
        {"signed out", QString(), QStringLiteral("S10016"), 1, QStringLiteral("S10017"), QString()},
        {"not verified", QStringLiteral("13800000004"), QStringLiteral("S10016"), 1, QStringLiteral("S30019"), appointment},
        {"verified", QStringLiteral("13800000001"), QStringLiteral("S10016"), 1, appointment, QString()},
        {"signed out, same day", QString(), QStringLiteral("S10047"), 2, QStringLiteral("S10017"), QString()},
        {"not verified, same day", QStringLiteral("13800000004"), QStringLiteral("S10047"), 2, QStringLiteral("S30019"), sameDay},
        {"verified, same day", QStringLiteral("13800000001"), QStringLiteral("S10047"), 2, sameDay, QString()},
        {"verified, browsing the same-day page", QStringLiteral("13800000001"), QStringLiteral("S10047"), 1, appointment, QString()},
        {"verified, same-day expert", QStringLiteral("13800000001"), QStringLiteral("S30061"), 2, sameDay, QString()},
        {"not verified, same-day expert", QStringLiteral("13800000004"), QStringLiteral("S30061"), 2, QStringLiteral("S30019"), sameDay},
    };
    atHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts signed out, so the account of the case before can't open the gate for
        // it.
        signOut();
        if (!c.account.isEmpty()) { ASSERT_TRUE(signIn(c.account)); }
        open(QStringLiteral("S10000"));
        // The second row is the one that gets tapped. Expecting its id 9002 shows that the tapped
        // schedule is written to the selection and not just the first one, and its price of 0
        // shows that a free schedule can be booked as well.
        replySchedules({schedule(QStringLiteral("9001"), QStringLiteral("2030-03-01"), QStringLiteral("上午"), 3),
                        schedule(QStringLiteral("9002"), QStringLiteral("2030-03-02"), QStringLiteral("下午"), 4, 0)});
        // Read before the page opens, unlike in the campus test, so the page's first request is
        // number `asked` + 1.
        const int asked = int(requests(kSchedules).size());
        // The page is opened with an empty "action", yet the next page is expected to receive "0":
        // the value handed on is the tap's own and not a copy of the page's parameter.
        openDoctor(c.doctorPage, QStringLiteral("3002"),
                   {{QStringLiteral("action"), QStringLiteral("")}, {QStringLiteral("curOrderType"), c.orderType}});
        ASSERT_TRUE(schedulesIn(asked + 1));
        ASSERT_EQ(topPageId(), c.doctorPage);
        // Only a signed-in case has a profile to wait for. The wait has to come before the taps,
        // because the gate reads the profile at that moment.
        if (!c.account.isEmpty()) { ASSERT_TRUE(profileLoaded(c.account)); }
        clearFaults();
        // Two quick taps on the doctor page: one page opens.
        auto* doctorPage = page();
        ASSERT_TRUE(doctorPage);
        tapSchedule(1, doctorPage);
        tapSchedule(1, doctorPage);
        advance(1);
        ASSERT_EQ(topPageId(), c.page);
        auto* order = session::OrderInfoManager::shareManager();
        // The selection is written whichever page opens, so it is also there for someone who is
        // sent to sign in first.
        ASSERT_TRUE(order->selectedSchedule);
        EXPECT_EQ(kit::stringValue(order->selectedSchedule->ID), QStringLiteral("9002"));
        ASSERT_TRUE(order->selectedDeparment);
        EXPECT_EQ(kit::stringValue(order->selectedDeparment->ID), QStringLiteral("2001"));
        EXPECT_EQ(kit::stringValue(order->selectedDeparment->name), QStringLiteral("产科"));
        ASSERT_TRUE(order->selectedDoctor);
        EXPECT_EQ(kit::stringValue(order->selectedDoctor->ID), QStringLiteral("3002"));
        const QVariantMap handed = topParameters();
        if (c.page == QStringLiteral("S10017")) {
            // The sign-in page is opened without parameters. The chosen schedule is found in the
            // shared selection instead.
            EXPECT_TRUE(handed.isEmpty());
        } else {
            EXPECT_EQ(handed.value(QStringLiteral("shiftCaseId")), QVariant(QStringLiteral("9002")));
            EXPECT_EQ(handed.value(QStringLiteral("action")), QVariant(QStringLiteral("0")));
            EXPECT_EQ(handed.value(QStringLiteral("doctorId")), QVariant(QStringLiteral("3002")));
            EXPECT_EQ(handed.value(QStringLiteral("deptId")), QVariant(QStringLiteral("2001")));
            EXPECT_EQ(handed.value(QStringLiteral("curOrderType")), QVariant(c.orderType));
            // A missing key reads as an empty string, which is what the cases that go straight to
            // the confirm page expect.
            EXPECT_EQ(handed.value(QStringLiteral("nextPageId")).toString(), c.nextPage);
        }
        if (c.page == appointment || c.page == sameDay) {
            // One confirm page on the stack, right above the doctor page.
            const QStringList ids = stack();
            // A second page from the second tap would make this count 2. In a stack such as
            // S10000, S10016, S10041 the entry before the last is the doctor page, so nothing else
            // may have slipped in between.
            EXPECT_EQ(ids.count(c.page), 1);
            EXPECT_EQ(ids.value(ids.size() - 2), c.doctorPage);
        }
        goBack();
        advance(1);
        // What the tap handed on went with it.
        if (topPageId() == c.doctorPage) {
            // The doctor page's own parameters must be as they were when it opened. A "nextPageId"
            // or schedule id left there could be handed on again by a later tap.
            EXPECT_FALSE(topParameters().contains(QStringLiteral("nextPageId")));
            EXPECT_FALSE(topParameters().contains(QStringLiteral("shiftCaseId")));
        }
    }
}

TEST_F(DoctorPageTest, ScheduleRowsAndTheAnswersToTapsDependOnTheVariant) {
    // The row index is the position in this list, and the statuses are deliberately out of order:
    // 4, 3, 0, 1, 2, 5, 9, -1. The last two, one above and one below the others, share the general
    // refusal.
    const QVariantList items{
        schedule(QStringLiteral("1"), QStringLiteral("2015-03-01"), QStringLiteral("上午"), 4),
        schedule(QStringLiteral("2"), QStringLiteral("2015-03-02"), QStringLiteral("下午"), 3),
        schedule(QStringLiteral("3"), QStringLiteral("2015-03-03"), QStringLiteral("上午"), 0),
        schedule(QStringLiteral("4"), QStringLiteral("2015-03-03"), QStringLiteral("下午"), 1),
        schedule(QStringLiteral("5"), QStringLiteral("2015-03-04"), QStringLiteral("上午"), 2),
        schedule(QStringLiteral("6"), QStringLiteral("2015-03-04"), QStringLiteral("下午"), 5),
        schedule(QStringLiteral("7"), QStringLiteral("2015-03-05"), QStringLiteral("上午"), 9),
        schedule(QStringLiteral("8"), QStringLiteral("2015-03-05"), QStringLiteral("下午"), -1),
    };
    // Answers by row, appointment and same-day; empty: nothing shown.
    const QStringList appointment{QString(), QString(), QStringLiteral("该排班已截止"), QStringLiteral("该排班已停诊"),
                                  QStringLiteral("该排班已停止"), QStringLiteral("该排班暂无预约"),
                                  QStringLiteral("该排班不可预约"), QStringLiteral("该排班不可预约")};
    // The two variants differ in one row only. Status 3 in row 1 gets no message on the
    // appointment page and "该排班已约满" on the same-day page.
    QStringList sameDay = appointment;
    sameDay[1] = QStringLiteral("该排班已约满");
    for (const auto& [pageId, answers] : {std::pair{QStringLiteral("S10016"), appointment}, std::pair{QStringLiteral("S10047"), sameDay}}) {
        SCOPED_TRACE(pageId.toStdString());
        replySchedules(items);
        openDoctor(pageId, QStringLiteral("3001"));
        ASSERT_TRUE(schedulesIn(int(requests(kSchedules).size())));
        ASSERT_EQ(page()->scheduleList().size(), items.size());
        auto* first = qobject_cast<ScheduleCell*>(kit::test::scrollToRow(page()->tableView(), {page()->scheduleSection(), 0}));
        ASSERT_TRUE(first);
        // The reply has no weekday; the page works it out from the date, and 2015-03-01 was a
        // Sunday. The time's colour follows the status: status 4 in this row gives pink, status 3
        // in the next one grey.
        EXPECT_EQ(first->lblTime()->text(), QStringLiteral("2015-03-01 星期日 上午"));
        EXPECT_EQ(first->lblTime()->textColor(), kit::rgb(225, 87, 133));
        auto* second = qobject_cast<ScheduleCell*>(kit::test::scrollToRow(page()->tableView(), {page()->scheduleSection(), 1}));
        ASSERT_TRUE(second);
        EXPECT_EQ(second->lblTime()->text(), QStringLiteral("2015-03-02 星期一 下午"));
        EXPECT_EQ(second->lblTime()->textColor(), kit::rgb(131, 131, 131));
        // The reply's 1000 is shown as a hundredth of itself with one decimal.
        EXPECT_EQ(second->lblClinicPrice()->text(), QStringLiteral("10.0"));
        if (pageId == QStringLiteral("S10047")) screenshot(QStringLiteral("S10047-schedules"));
        // Row 0 is left out because its status 4 would open another page, which is why the first
        // entry of both answer lists goes unused.
        for (int row = 1; row < items.size(); ++row) {
            // Needed for each row: the last two rows expect the same words, so without clearing,
            // the message of row 6 would pass for that of row 7.
            ui::MixProgressHUD::clearRecords();
            tapSchedule(row);
            advance(0.5);
            // No record at all counts as an empty answer, which row 1 of the appointment page
            // expects. Otherwise the first message shown since the clearing is compared.
            EXPECT_EQ(ui::MixProgressHUD::records().isEmpty() ? QString() : progressHistory().value(0), answers[row]) << row;
            EXPECT_EQ(topPageId(), pageId);
        }
        clearFaults();
        goBack();
        advance(1);
    }
}

TEST_F(DoctorPageTest, SameDayPageTakesItsSegmentsFromTheFlowAndShowsTheIntroductionAsText) {
    // Both departments are called 产科 here, while the page is opened with the names "产科,围产医学". The
    // strip can thus only have its titles from the parameter, and its ids from this list.
    replyDoctor({{QStringLiteral("doctorId"), QStringLiteral("3002")},
                 {QStringLiteral("introduction"), QStringLiteral("<p>擅长 高危妊娠\n产前诊断</p><script>alert(1)</script><img src=x onerror=alert(2)>")},
                 {QStringLiteral("hospDeptList"),
                  QVariantList{QVariantMap{{QStringLiteral("departmentId"), QStringLiteral("2001")}, {QStringLiteral("departmentName"), QStringLiteral("产科")}},
                               QVariantMap{{QStringLiteral("departmentId"), QStringLiteral("2101")}, {QStringLiteral("departmentName"), QStringLiteral("产科")}}}}});
    // Department 2009 isn't in the doctor's list, so the match can only be by name: 围产医学 is the
    // second title, index 1, and the second entry of the list is 2101. The request must therefore
    // carry 2101 and not the selection's own 2009.
    session::OrderInfoManager::shareManager()->selectedDeparment = net::makeModel<session::Department>(
        {{QStringLiteral("deptId"), QStringLiteral("2009")}, {QStringLiteral("deptName"), QStringLiteral("围产医学")}});
    openDoctor(QStringLiteral("S10047"), QStringLiteral("3002"),
               {{QStringLiteral("curOrderType"), 2}, {QStringLiteral("deptName"), QStringLiteral("产科,围产医学")}});
    ASSERT_TRUE(schedulesIn(1));
    auto* p = page();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->segmBtn()->titleForSegment(1), QStringLiteral("当日挂号"));
    EXPECT_EQ(stripTitles(), QStringList({QStringLiteral("产科"), QStringLiteral("围产医学")}));
    // Preselected by the selection's name: the second entry's department.
    EXPECT_EQ(p->segabcBtn()->tag(), 1);
    EXPECT_EQ(lastBody(requests(kSchedules)).value(QStringLiteral("hospDeptId")), QVariant(QStringLiteral("2101")));
    kit::test::tapSegment(p->segabcBtn(), QStringLiteral("产科"));
    ASSERT_TRUE(schedulesIn(2));
    EXPECT_EQ(lastBody(requests(kSchedules)).value(QStringLiteral("hospDeptId")), QVariant(QStringLiteral("2001")));

    kit::test::tapSegment(p->segmBtn(), QStringLiteral("医生简介"));
    kit::test::settle();
    // What becomes of the introduction: the tags are dropped, a space turns into "&nbsp;" and a
    // line break into "<br>". The text between the script tags stays as plain words, "alert(1)",
    // while the image leaves nothing because its content was all inside the tag.
    const QString expected = QStringLiteral(
        "<div style='font-size:14.000000px;color:#888888;'>擅长&nbsp;高危妊娠<br>产前诊断alert(1)</div>");
    // Repeated because reloading the table fills the row again. The text must come out the same
    // each time, neither added to nor converted a second time.
    for (int reload = 0; reload < 3; ++reload) {
        p->tableView()->reloadData();
        kit::test::settle();
        kit::test::scrollToRow(p->tableView(), {3, 0});
        ASSERT_TRUE(p->introductionLabel());
        EXPECT_EQ(p->introductionLabel()->text(), expected);
        // The label does interpret markup, which the "<br>" and the style need. That is why the
        // exact text above matters, and why links must not open outside the app.
        EXPECT_EQ(p->introductionLabel()->textFormat(), Qt::RichText);
        EXPECT_FALSE(p->introductionLabel()->openExternalLinks());
    }
    screenshot(QStringLiteral("S10047-introduction"));
}

TEST_F(DoctorPageTest, APositionWithoutADepartmentIsRefusedAndNothingIsAsked) {
    struct Case {
        const char* name;
        QVariantMap doctor;
        QVariantMap params;
    };
    // The second case keeps the single department of replyDoctor()'s defaults, so three names
    // stand against one id: index 0 has 2001 and index 2 has nothing to ask for.
    const QList<Case> cases = {
        {"no departments", {{QStringLiteral("hospDeptList"), QVariantList()}}, {}},
        {"more segment names than departments",
         {},
         {{QStringLiteral("curOrderType"), 2}, {QStringLiteral("deptName"), QStringLiteral("产科,围产医学,妇科")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::MixProgressHUD::clearRecords();
        replyDoctor(c.doctor);
        // Counted before opening, so that a request the page sends on its own would show up in the
        // checks below.
        const int before = int(requests(kSchedules).size());
        openDoctor(QStringLiteral("S10047"), QStringLiteral("3009"), c.params);
        advance(0.5);
        if (c.params.isEmpty()) {
            // With no departments the refusal comes without a tap, as soon as the page tries to
            // load the schedules of its first position.
            EXPECT_TRUE(progressHistory().contains(QStringLiteral("非法点击按钮！")));
            EXPECT_EQ(requests(kSchedules).size(), before);
            // The message row, not a wait for ever.
            EXPECT_FALSE(page()->isLoadingSchedules());
        } else {
            // The first segment has a department; the third has none.
            ASSERT_TRUE(schedulesIn(before + 1));
            // Drops what was shown while the page opened, so the message checked below must come
            // from this tap.
            ui::MixProgressHUD::clearRecords();
            kit::test::tapSegment(page()->segabcBtn(), QStringLiteral("妇科"));
            advance(0.5);
            EXPECT_TRUE(progressHistory().contains(QStringLiteral("非法点击按钮！")));
            // Gives a request sent by mistake the time to be recorded; counting at once could miss
            // it.
            letTheNetworkRun(200);
            EXPECT_EQ(requests(kSchedules).size(), before + 1);
        }
        goBack();
        advance(1);
    }
}

TEST_F(DoctorPageTest, FailedRequestsAnswerAndLeaveThePageSound) {
    struct Case {
        const char* name;
        QString kind;
        QVariantMap more;
        QString scheduleAnswer;
    };
    // Failures without a usable reply all give the same general text. A refusal shows the server's
    // message when it has one, and the schedule list's own text when it has none.
    const QList<Case> cases = {
        {"server error", QStringLiteral("status"), {{QStringLiteral("status"), 500}}, QStringLiteral("请求失败")},
        {"not JSON", QStringLiteral("unparsable"), {}, QStringLiteral("请求失败")},
        {"dropped", QStringLiteral("drop"), {}, QStringLiteral("请求失败")},
        {"refused", QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), QStringLiteral("排班维护中")}}, QStringLiteral("排班维护中")},
        {"refused without a message", QStringLiteral("flag"), {}, QStringLiteral("获取排班列表失败")},
    };
    atHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The doctor request fails: the page goes back at once.
        clearFaults();
        fault(kDoctor, c.kind, c.more);
        const int doctors = int(requests(kDoctor).size());
        // Opened without openDoctor(), which asserts that the doctor is answered. Here the outcome
        // of the wait is left open, because for a dropped request the page shown afterwards is
        // what counts.
        open(QStringLiteral("S10016"), {{QStringLiteral("doctorId"), QStringLiteral("3002")}});
        waitForAnswer(kDoctor, doctors + 1, 15000);
        kit::test::settle();
        advance(1);
        EXPECT_EQ(topPageId(), QStringLiteral("S10000"));
        // The schedules fail: the answer, and the empty-list row.
        clearFaults();
        // The failed doctor request may have shown the same "请求失败". Cleared here, the message
        // checked below has to come from the schedules.
        ui::MixProgressHUD::clearRecords();
        fault(kSchedules, c.kind, c.more);
        // The doctor's fault was cleared above, so this request succeeds and the page stays. Only
        // a failed doctor request sends the user back; failed schedules leave an empty list.
        openDoctor(QStringLiteral("S10016"), QStringLiteral("3002"));
        waitForAnswer(kSchedules, int(requests(kSchedules).size()), 15000);
        kit::test::settle();
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10016"));
        EXPECT_TRUE(page()->scheduleList().isEmpty());
        EXPECT_TRUE(progressHistory().contains(c.scheduleAnswer)) << progressHistory().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(seesText(QStringLiteral("该医生暂时没有排班信息")));
        goBack();
        advance(1);
    }
    // Not signed in (-2) on the doctor request: the sign-in page.
    clearFaults();
    // Signed in first, so the -2 stands for a session the server no longer accepts while the app
    // still takes the user for signed in.
    ASSERT_TRUE(signIn());
    fault(kDoctor, QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("-2")}, {QStringLiteral("once"), true}});
    openDoctor(QStringLiteral("S10016"), QStringLiteral("3002"));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10017"));
}

TEST_F(DoctorPageTest, ExpertPagePanelFollowsTheSegmentAndApplyOpensTheApplication) {
    ASSERT_TRUE(signIn());
    openDoctor(QStringLiteral("S30030"), QStringLiteral("3001"), {{QStringLiteral("expertId"), QStringLiteral("3001")}});
    ASSERT_TRUE(schedulesIn(1));
    auto* p = expertPage();
    ASSERT_TRUE(p);
    JiaHaoView* panel = p->jiahaoView();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->titleLable()->text(), QStringLiteral("高危妊娠专家团队专家团队将根据您的病情分配医生进行初诊"));
    EXPECT_GT(panel->frame().height(), 0);
    // On opening, the table starts exactly at the panel's lower edge. After a switch to the
    // introduction and back it starts 3 below it, so the two checks differ on purpose.
    EXPECT_DOUBLE_EQ(p->tableView()->frame().top(), panel->frame().bottom());
    screenshot(QStringLiteral("S30030-panel"));

    kit::test::tapSegment(p->segmBtn(), QStringLiteral("医生简介"));
    kit::test::settle();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_DOUBLE_EQ(p->tableView()->frame().top(), 0);
    // Without the panel the table starts at the top and the content is just as large as the
    // visible area, so the outer area has nothing to scroll.
    EXPECT_EQ(p->scrollView()->contentSize(), p->scrollView()->frame().size());
    kit::test::tapSegment(p->segmBtn(), QStringLiteral("预约挂号"));
    kit::test::settle();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_DOUBLE_EQ(p->tableView()->frame().top(), panel->frame().bottom() + 3);
    // With the panel back, the content is measured again and ends 5 below the table. A size kept
    // from the introduction would leave the end of the table out of reach.
    EXPECT_DOUBLE_EQ(p->scrollView()->contentSize().height(), p->tableView()->frame().bottom() + 5);

    // The unused second schedule request asks for the "expertId" doctor and
    // adds to what is shown.
    const int shown = int(p->scheduleList().size());
    p->loadScheduleDeptList();
    ASSERT_TRUE(schedulesIn(2));
    EXPECT_EQ(lastBody(requests(kSchedules)).value(QStringLiteral("doctorId")), QVariant(QStringLiteral("3001")));
    EXPECT_EQ(p->scheduleList().size(), 2 * shown);

    // The seeded doctor has slots: no apply button. Without slots it shows.
    EXPECT_TRUE(panel->jiahaoBtn()->isHidden());
    goBack();
    advance(1);
    // "haoyuanDetailStatus" 0 is what brings up the apply button. The reply also holds the team
    // whose id the application page needs.
    replyDoctor({{QStringLiteral("doctorId"), QStringLiteral("3001")},
                 {QStringLiteral("haoyuanDetailStatus"), 0},
                 {QStringLiteral("teamList"), QVariantList{QVariantMap{{QStringLiteral("teamId"), 11},
                                                                        {QStringLiteral("teamName"), QStringLiteral("高危妊娠")},
                                                                        {QStringLiteral("plusDemand"), QStringLiteral("已建档")}}}}});
    openDoctor(QStringLiteral("S30030"), QStringLiteral("3001"));
    // The third request of the test: the first visit and the direct call made the other two.
    ASSERT_TRUE(schedulesIn(3));
    // `panel` was taken on the first visit. It can still be used because the router keeps a page
    // after it is left and shows the same one when it is opened again.
    ASSERT_FALSE(panel->jiahaoBtn()->isHidden());
    ASSERT_TRUE(tap(QStringLiteral("申请加号")));
    ASSERT_TRUE(waitForAnswer(kPlusEntry));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S30031"));
    const QVariantMap handed = topParameters();
    EXPECT_TRUE(handed.value(QStringLiteral("url")).toString().endsWith(QStringLiteral("/pages/jiahao.html?to=apply")));
    // The reply has the team id as the number 11, and it is handed on as text.
    EXPECT_EQ(handed.value(QStringLiteral("teamId")), QVariant(QStringLiteral("11")));
    EXPECT_EQ(handed.value(QStringLiteral("expertId")), QVariant(QStringLiteral("3001")));
    // The entry request carries nothing about the team or the doctor. Those reach the application
    // through the parameters of the page it opens.
    EXPECT_TRUE(bodyOf(requests(kPlusEntry).value(0)).isEmpty());
}

TEST_F(DoctorPageTest, ApplyAnswersByTheEntryReplyOnEachExpertPage) {
    struct Case {
        const char* name;
        QVariantMap fault;   // the plus-entry fault
        bool opensAppointment;
        bool opensSameDay;
        QString answer;
    };
    // Wraps a body as a complete "reply" fault with code and flag "0", so that a case only lists
    // the fields it is about.
    auto reply = [](const QVariantMap& body) {
        QVariantMap r{{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("flag"), QStringLiteral("0")}};
        for (auto it = body.begin(); it != body.end(); ++it) r.insert(it.key(), it.value());
        return QVariantMap{{QStringLiteral("kind"), QStringLiteral("reply")}, {QStringLiteral("reply"), r}};
    };
    // The two expert pages differ on the first case alone: a one-character address is too short
    // for S30030, which stays where it is, but enough for S30061, which opens it. The other cases
    // open nothing on either page.
    const QList<Case> cases = {
        {"one-character address", reply({{QStringLiteral("url"), QStringLiteral("x")}}), false, true, QString()},
        {"no address, a message", reply({{QStringLiteral("message"), QStringLiteral("暂未开放")}}), false, false, QStringLiteral("暂未开放")},
        {"refused", {{QStringLiteral("kind"), QStringLiteral("code")}, {QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), QStringLiteral("专家团队已满")}}, false, false, QStringLiteral("专家团队已满")},
        {"server error", {{QStringLiteral("kind"), QStringLiteral("status")}, {QStringLiteral("status"), 500}}, false, false, QStringLiteral("请求失败")},
    };
    ASSERT_TRUE(signIn());
    for (const QString& pageId : {QStringLiteral("S30030"), QStringLiteral("S30061")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(pageId.toStdString() + " " + c.name);
            clearFaults();
            // The team deliberately has no id, for the check on "0" below. This is set again in
            // each round because replyDoctor() answers only one request.
            replyDoctor({{QStringLiteral("doctorId"), QStringLiteral("3001")},
                         {QStringLiteral("haoyuanDetailStatus"), 0},
                         {QStringLiteral("departmentId"), QStringLiteral("2001")},
                         {QStringLiteral("teamList"), QVariantList{QVariantMap{{QStringLiteral("teamName"), QStringLiteral("高危妊娠")}}}}});
            openDoctor(pageId, QStringLiteral("3001"));
            advance(0.5);
            QVariantMap more = c.fault;
            // take() reads the kind and also removes it, so that `more` holds only the fault's own
            // settings when the two are passed on separately.
            const QString kind = more.take(QStringLiteral("kind")).toString();
            fault(kPlusEntry, kind, more);
            ui::MixProgressHUD::clearRecords();
            const int before = int(requests(kPlusEntry).size());
            // Calls the page's handler directly, so the test depends on the reply alone and not on
            // where the button is or whether it can be tapped.
            expertPage()->jiahaoClick();
            ASSERT_TRUE(waitForAnswer(kPlusEntry, before + 1));
            advance(1);
            const bool opens = pageId == QStringLiteral("S30030") ? c.opensAppointment : c.opensSameDay;
            EXPECT_EQ(topPageId(), opens ? QStringLiteral("S30031") : pageId);
            if (opens) {
                // A team without an id is sent as "0"; the doctor always.
                EXPECT_EQ(topParameters().value(QStringLiteral("teamId")), QVariant(QStringLiteral("0")));
                EXPECT_EQ(topParameters().value(QStringLiteral("expertId")), QVariant(QStringLiteral("3001")));
            }
            // A case without an expected answer isn't checked for silence here, only for the page
            // it leads to.
            if (!c.answer.isEmpty()) { EXPECT_TRUE(progressHistory().contains(c.answer)) << progressHistory().join(QLatin1Char('|')).toStdString(); }
            // With the application page open there are two pages to leave, otherwise one.
            if (opens) {
                goBack();
                advance(1);
            }
            goBack();
            advance(1);
        }
    }
}

TEST_F(DoctorPageTest, ApplyAsksOnceUntilTheEntryReplyOnEachExpertPage) {
    ASSERT_TRUE(signIn());
    // Lives outside the loop because requests are counted over the whole test: the first page's
    // apply is number 1, the second page's number 2.
    int sent = 0;
    for (const QString& pageId : {QStringLiteral("S30030"), QStringLiteral("S30061")}) {
        SCOPED_TRACE(pageId.toStdString());
        clearFaults();
        replyDoctor({{QStringLiteral("doctorId"), QStringLiteral("3001")},
                     {QStringLiteral("haoyuanDetailStatus"), 0},
                     {QStringLiteral("departmentId"), QStringLiteral("2001")},
                     {QStringLiteral("teamList"), QVariantList{QVariantMap{{QStringLiteral("teamId"), 11},
                                                                            {QStringLiteral("teamName"), QStringLiteral("高危妊娠")}}}}});
        openDoctor(pageId, QStringLiteral("3001"));
        advance(0.5);
        kit::Button* apply = expertPage()->jiahaoView()->jiahaoBtn();
        // The delay keeps the first request under way for 500 ms, so the second tap surely falls
        // before its reply.
        fault(kPlusEntry, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 500}});
        ASSERT_TRUE(kit::test::tap(apply));
        EXPECT_TRUE(apply->isBusy());
        // The outcome is ignored on purpose: a busy button may refuse the tap. What matters is the
        // number of requests counted below.
        kit::test::tap(apply);
        ASSERT_TRUE(waitForAnswer(kPlusEntry, ++sent));
        // A second request would need a moment to arrive, so the count is taken only after this
        // extra time.
        letTheNetworkRun(300);
        EXPECT_EQ(requests(kPlusEntry).size(), sent);
        advance(1);
        EXPECT_EQ(topPageId(), QStringLiteral("S30031"));
        // Once for the application page and once for the expert page under it.
        goBack();
        goBack();
    }
}

TEST_F(DoctorPageTest, SameDayExpertStripReadsTheDoctorsNamesAndIdsAndLeavesTheCampusAlone) {
    atHome();
    session::OrderInfoManager::shareManager()->selectedDeparment = net::makeModel<session::Department>(
        {{QStringLiteral("deptId"), QStringLiteral("2009")}, {QStringLiteral("deptName"), QStringLiteral("围产医学")}});
    // Names and ids are two comma-separated lists that are paired by position, so 围产医学 goes with
    // 2009. openDoctor() passes only 产科 as "deptName", so two titles on the strip show that they
    // come from the doctor's reply.
    replyDoctor({{QStringLiteral("doctorId"), QStringLiteral("3001")},
                 {QStringLiteral("departmentName"), QStringLiteral("产科,围产医学")},
                 {QStringLiteral("departmentId"), QStringLiteral("2001,2009")}});
    openDoctor(QStringLiteral("S30061"), QStringLiteral("3001"));
    ASSERT_TRUE(schedulesIn(1));
    EXPECT_EQ(stripTitles(), QStringList({QStringLiteral("产科"), QStringLiteral("围产医学")}));
    // The booking selection 围产医学 is the second name. The page starts there and not on the first
    // segment, and asks for 2009.
    EXPECT_EQ(page()->segabcBtn()->tag(), 1);
    EXPECT_EQ(lastBody(requests(kSchedules)).value(QStringLiteral("hospDeptId")), QVariant(QStringLiteral("2009")));
    kit::test::tapSegment(page()->segabcBtn(), QStringLiteral("产科"));
    ASSERT_TRUE(schedulesIn(2));
    EXPECT_EQ(lastBody(requests(kSchedules)).value(QStringLiteral("hospDeptId")), QVariant(QStringLiteral("2001")));
    // A segment change on this page must not touch the header, which still has the campus chosen
    // on the home page.
    EXPECT_EQ(header(net::VantoroHttpClient::shareClient()), kLakeside);
    screenshot(QStringLiteral("S30061-same-day-expert"));

    // More names than ids: a tap on a name well past the ids is refused and
    // nothing is asked.
    goBack();
    advance(1);
    // Four names against two ids. The page opens on 围产医学 at index 1, which has an id, so a third
    // request goes out; 儿科门诊 at index 3 has none.
    replyDoctor({{QStringLiteral("doctorId"), QStringLiteral("3001")},
                 {QStringLiteral("departmentName"), QStringLiteral("产科,围产医学,妇科,儿科门诊")},
                 {QStringLiteral("departmentId"), QStringLiteral("2001,2009")}});
    openDoctor(QStringLiteral("S30061"), QStringLiteral("3001"));
    ASSERT_TRUE(schedulesIn(3));
    ASSERT_EQ(stripTitles().size(), 4);
    ui::MixProgressHUD::clearRecords();
    kit::test::tapSegment(page()->segabcBtn(), QStringLiteral("儿科门诊"));   // two beyond the last id
    advance(0.5);
    EXPECT_TRUE(progressHistory().contains(QStringLiteral("非法点击按钮！")));
    letTheNetworkRun(200);
    // Still the total from before the refused tap.
    EXPECT_EQ(requests(kSchedules).size(), 3);
}

// The rules' button brings the rules row into view: opened, its bottom;
// closed, its top (as far as the table scrolls). The same-day expert page
// scrolls there smoothly, the appointment page at once.
TEST_F(DoctorPageTest, TheRulesButtonScrollsTheRulesRowIntoView) {
    struct Case {
        const char* page;
        const char* doctor;
        bool animated;
    };
    atHome();
    int schedules = 0;
    // The loop's counter is raised once per page, as each page asks for its schedules once on
    // opening and the totals run on through the test.
    for (const Case& c : {Case{"S10016", "3002", false}, Case{"S30061", "3001", true}}) {
        SCOPED_TRACE(c.page);
        openDoctor(QString::fromLatin1(c.page), QString::fromLatin1(c.doctor));
        ASSERT_TRUE(schedulesIn(++schedules));
        auto* table = page()->tableView();
        // The expert page's table lies in a scroll area under the extra-slot
        // panel: its end shows once that area is scrolled to its end.
        if (auto* area = expertPage() ? expertPage()->scrollView() : nullptr)
            area->setContentOffset(area->maximumContentOffset(), false);
        const kit::IndexPath rules{page()->rulesSection(), 0};
        const double height = table->frame().height();
        // Taps the button and answers where the table starts and ends up.
        auto tapRules = [&](double* start, double* end) {
            // Brings the row into view without animation, so that it has a cell to tap and the
            // table is at rest before the tap.
            table->scrollToRow(rules, kit::TableView::ScrollPosition::None, false);
            auto* cell = qobject_cast<DoctorInfoLastCell*>(table->cellForRow(rules));
            // An assertion in a lambda leaves only the lambda. The offsets then stay as they were,
            // and the test goes on to its own checks.
            ASSERT_TRUE(cell);
            ASSERT_TRUE(kit::test::tap(cell->orderBtn()));
            kit::test::settle();
            *start = table->contentOffset().y();
            // The offset is read once right after the tap and again a second later, when an
            // animation has run out. Comparing the two tells a smooth scroll from an immediate
            // one.
            advance(1);
            *end = table->contentOffset().y();
        };
        // A table can't scroll past its ends, so the wanted offset is limited to its range. With a
        // range of 0 to 300, for example, a wanted 340 becomes 300.
        auto target = [&](double y) {
            return std::clamp(y, table->minimumContentOffset().y(), table->maximumContentOffset().y());
        };
        double start = 0, end = 0;
        tapRules(&start, &end);
        ASSERT_TRUE(page()->rulesOpen());
        const QRectF open = table->rectForRow(rules);
        // Subtracting the table's height from the row's bottom gives the offset at which that
        // bottom lies on the lower edge of the visible part.
        EXPECT_DOUBLE_EQ(end, target(open.bottom() - height));
        // An immediate scroll is already at its target when the first offset is read, so both
        // values agree; a smooth one has still some way to go.
        EXPECT_EQ(start != end, c.animated);

        // Closed: the row shrinks, the table with it, and the row's top
        // shows.
        tapRules(&start, &end);
        ASSERT_FALSE(page()->rulesOpen());
        // Read again after the second tap, because closing changes the row's height and the
        // earlier rectangle no longer fits.
        const QRectF closed = table->rectForRow(rules);
        EXPECT_DOUBLE_EQ(end, target(closed.top()));
        // When the offset was limited by the end of the table, the row's top lies further down
        // than the visible top. It must never lie above it, out of sight.
        EXPECT_GE(closed.top(), end);
        screenshot(QStringLiteral("%1-rules-closed").arg(QLatin1String(c.page)));
        goBack();
        advance(1);
    }
}

// The pages are kept by the router after they are left. A reply that comes
// back once its page is off the stack must not act on the screen the user
// went on to: no going back from it, no answer over it, no page opened.
TEST_F(DoctorPageTest, RepliesArrivingAfterThePageWasLeftChangeNothing) {
    struct Case {
        const char* name;
        QString pageId;
        QString path;        // the request that answers late
        QVariantMap fault;   // with its delay
        bool tapsApply;
        QString unwanted;    // an answer that must not show
    };
    // Adds what the cases share: the reply comes after 1500 ms, time enough to leave the page, and
    // the fault is used up by one request, so it can't touch the next case.
    auto late = [](QVariantMap more) {
        more.insert(QStringLiteral("delayMs"), 1500);
        more.insert(QStringLiteral("once"), true);
        return more;
    };
    // Each request is late once on a page that would act on it: a failed doctor request goes back,
    // failed schedules show a message, and an apply address opens a page. The last case has no
    // unwanted text, so only the page on top is checked for it.
    const QList<Case> cases = {
        {"doctor refused", QStringLiteral("S10016"), kDoctor,
         late({{QStringLiteral("kind"), QStringLiteral("code")}, {QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), QStringLiteral("医生已停诊")}}),
         false, QStringLiteral("医生已停诊")},
        {"doctor server error", QStringLiteral("S10047"), kDoctor,
         late({{QStringLiteral("kind"), QStringLiteral("status")}, {QStringLiteral("status"), 500}}), false, QStringLiteral("请求失败")},
        {"schedules refused", QStringLiteral("S10016"), kSchedules,
         late({{QStringLiteral("kind"), QStringLiteral("flag")}}), false, QStringLiteral("获取排班列表失败")},
        {"schedules dropped", QStringLiteral("S30030"), kSchedules,
         late({{QStringLiteral("kind"), QStringLiteral("drop")}}), false, QStringLiteral("请求失败")},
        {"apply address", QStringLiteral("S30030"), kPlusEntry,
         late({{QStringLiteral("kind"), QStringLiteral("reply")},
               {QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("flag"), QStringLiteral("0")},
                                                     {QStringLiteral("url"), QStringLiteral("https://127.0.0.1/apply.html")}}}}),
         true, QString()},
    };
    ASSERT_TRUE(signIn());
    atHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFaults();
        // This is the screen the user returns to. A late reply that went back or opened a page
        // would change the top page away from it, which the check after the wait would notice.
        open(QStringLiteral("S30060"));
        advance(0.5);
        if (c.tapsApply) {
            replyDoctor({{QStringLiteral("doctorId"), QStringLiteral("3001")},
                         {QStringLiteral("haoyuanDetailStatus"), 0},
                         {QStringLiteral("teamList"), QVariantList{QVariantMap{{QStringLiteral("teamId"), 11},
                                                                                {QStringLiteral("teamName"), QStringLiteral("高危妊娠")}}}}});
        }
        QVariantMap more = c.fault;
        const QString kind = more.take(QStringLiteral("kind")).toString();
        // A late doctor or schedule request is sent by the page itself, so its fault must be
        // placed before the page opens. The apply fault is placed just before its tap.
        if (!c.tapsApply) fault(c.path, kind, more);
        // The hospital record is asked for again after the doctor and answers
        // later still, so the doctor's request is not the last one under way
        // when the page goes.
        home::Hospital::shareInstance()->setNeedReload(true);
        fault(kHospital, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 2500}, {QStringLiteral("once"), true}});
        const int before = int(requests(c.path).size());
        const int doctors = int(requests(kDoctor).size());
        open(c.pageId, {{QStringLiteral("doctorId"), QStringLiteral("3001")}, {QStringLiteral("deptId"), QStringLiteral("2001")},
                        {QStringLiteral("deptName"), QStringLiteral("产科")}, {QStringLiteral("doctorListType"), 2}});
        kit::test::settle();
        if (c.path != kDoctor) {
            // The doctor is shown, so the late request is under way.
            ASSERT_TRUE(waitForAnswer(kDoctor, doctors + 1));
            kit::test::settle();
            advance(0.5);
        }
        if (c.tapsApply) {
            fault(c.path, kind, more);
            ASSERT_TRUE(tap(QStringLiteral("申请加号")));
        }
        // Long enough for the request to reach the server, yet well short of the 1500 ms delay.
        // The checks around goBack() thus find the page left with its reply still to come.
        letTheNetworkRun(300);
        ASSERT_EQ(topPageId(), c.pageId);
        goBack();
        advance(0.5);
        ASSERT_EQ(topPageId(), QStringLiteral("S30060"));
        // Cleared after leaving and before the late reply, so a message found at the end can only
        // have come from that reply.
        ui::MixProgressHUD::clearRecords();
        waitForAnswer(c.path, before + 1, 15000);
        kit::test::settle();
        advance(1);
        EXPECT_EQ(topPageId(), QStringLiteral("S30060"));
        if (!c.unwanted.isEmpty()) {
            EXPECT_FALSE(progressHistory().contains(c.unwanted)) << progressHistory().join(QLatin1Char('|')).toStdString();
        }
        goBack();
        advance(0.5);
    }
    // The pages still work afterwards.
    clearFaults();
    // A page that ignores late replies must not go on ignoring them: S10016 was left twice above
    // with a reply under way, and here it has to load and show its schedules again.
    openDoctor(QStringLiteral("S10016"), QStringLiteral("3002"));
    ASSERT_TRUE(schedulesIn(int(requests(kSchedules).size())));
    EXPECT_FALSE(page()->scheduleList().isEmpty());
}

// A session that has run out (-2) on the doctor or the schedule request
// opens the sign-in page over the doctor page; signing in again brings the
// user back to the page, which then shows the doctor and the schedules
// instead of staying empty.
TEST_F(DoctorPageTest, AfterSigningInAgainThePageLoadsWhatTheRunOutSessionMissed) {
    ASSERT_TRUE(signIn());
    atHome();
    // The two paths leave the page in different states. When the doctor is refused nothing has
    // been loaded, and when the schedules are refused the doctor is already there and only the
    // list is missing.
    for (const QString& path : {kDoctor, kSchedules}) {
        SCOPED_TRACE(path.toStdString());
        clearFaults();
        // Used up by the first request, so that the reload after signing in gets a normal answer
        // and doesn't open the sign-in page again.
        fault(path, QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("-2")}, {QStringLiteral("once"), true}});
        openDoctor(QStringLiteral("S10016"), QStringLiteral("3002"));
        advance(1);
        letTheNetworkRun(300);
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10017"));
        // The form is filled in by hand, not through signIn(), because the sign-in page's own way
        // back to the doctor page is part of what is tested.
        ASSERT_TRUE(type(QStringLiteral("请输入账号"), seededAccount()));
        ASSERT_TRUE(type(QStringLiteral("请输入密码"), QStringLiteral("123456")));
        // Counted before signing in. In the second round the refused schedule request is already
        // in this number, so the wait below is met only by a new request made after the return.
        const int schedules = int(requests(kSchedules).size());
        ASSERT_TRUE(tap(QStringLiteral("登录")));
        ASSERT_TRUE(waitUntil([] { return session::UserCenter::shareCenter().isLogined(); }, 10000));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10016"));
        ASSERT_TRUE(schedulesIn(schedules + 1));
        ASSERT_TRUE(page()->doctor());
        EXPECT_EQ(page()->title(), QStringLiteral("朱安宁"));
        EXPECT_FALSE(page()->scheduleList().isEmpty());
        goBack();
        advance(1);
    }
}

TEST_F(DoctorPageTest, AReplacedScheduleRequestLeavesTheNewOneLoading) {
    atHome();
    openDoctor(QStringLiteral("S10016"), QStringLiteral("3002"));
    ASSERT_TRUE(schedulesIn(1));
    // No "once" here: both of the following schedule requests are slowed by 700 ms, the one that
    // gets replaced and the one that replaces it.
    fault(kSchedules, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 700}});
    kit::test::tapSegment(page()->segabcBtn(), QStringLiteral("产科(岑渡)"));
    // Lets the first request go out without being answered, so that the next tap really replaces a
    // running one.
    letTheNetworkRun(100);
    kit::test::tapSegment(page()->segabcBtn(), QStringLiteral("产科(湖滨)"));
    letTheNetworkRun(150);   // the first request's cancellation has come back
    // The second request still runs: its progress and its row say so.
    EXPECT_TRUE(page()->isLoadingSchedules());
    EXPECT_TRUE(progressShows());
    // Three in total: the one on opening, the replaced one and the last. The replaced one asked
    // for 2101, so the final check on 2001 shows that the strip and the last request agree.
    ASSERT_TRUE(schedulesIn(3));
    EXPECT_FALSE(page()->isLoadingSchedules());
    EXPECT_EQ(lastBody(requests(kSchedules)).value(QStringLiteral("hospDeptId")).toString(), QStringLiteral("2001"));
}

TEST_F(DoctorPageTest, AnEmptyCampusAbbreviationMatchesNoCampus) {
    atHome();
    // Without a booking selection the strip can't be preselected from it and has to use what the
    // page and the doctor's reply offer.
    session::OrderInfoManager::shareManager()->selectedDeparment = nullptr;
    // The first department's name ends at its bracket, so the campus abbreviation after it is
    // empty. An empty text is contained in every name, so a plain search would find it in 岑渡院区 and
    // pick index 0. The second entry's 岑渡 is a real match, and index 1 with department 2101 is
    // expected.
    replyDoctor({{QStringLiteral("hospitalName"), QStringLiteral("岑渡院区")},
                 {QStringLiteral("hospDeptList"),
                  QVariantList{QVariantMap{{QStringLiteral("hospitalId"), QStringLiteral("1001")},
                                           {QStringLiteral("departmentId"), QStringLiteral("2001")},
                                           {QStringLiteral("departmentName"), QStringLiteral("产科(")}},
                               QVariantMap{{QStringLiteral("hospitalId"), QStringLiteral("1002")},
                                           {QStringLiteral("departmentId"), QStringLiteral("2101")},
                                           {QStringLiteral("departmentName"), QStringLiteral("产科(岑渡)")}}}}});
    openDoctor(QStringLiteral("S10016"), QStringLiteral("3009"), {{QStringLiteral("deptId"), QStringLiteral("2101")}});
    ASSERT_TRUE(schedulesIn(1));
    ASSERT_TRUE(page()->segabcBtn());
    EXPECT_EQ(page()->segabcBtn()->tag(), 1);
    EXPECT_EQ(lastBody(requests(kSchedules)).value(QStringLiteral("hospDeptId")).toString(), QStringLiteral("2101"));
}
