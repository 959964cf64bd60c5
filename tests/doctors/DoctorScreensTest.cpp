// The department lists, the doctor lists and the timetable, driven as a
// person would from the home tiles' page ids, against the seeded hospital:
// 产科 (2001) has 25 doctors, the first three in an expert team and every
// seventh from the fourth with the one-character team name "无"; 营养科
// (2022) has none; 妇科 is 2003.

#include "ScreenTest.h"

#include "doctors/DenghoDoctorListViewController.h"
#include "doctors/DeptColumnsViewController.h"
#include "net/VantoroHttpClientNew.h"
#include "doctors/DoctorsDepartmentViewController.h"
#include "app/PageManager.h"
#include "app/PMNavigationController.h"
#include "doctors/DoctorInfoCell.h"
#include "doctors/MenzhenCell.h"
#include "doctors/MenzhenPaiBanViewControler.h"
#include "doctors/SubscribeDeptListViewController.h"
#include "doctors/SubscribeDoctorListViewController.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Json.h"
#include "kit/testing/ControlTesting.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

namespace {

// The paths serve twice: to set a fault on a request and to find that request again among those
// sent. Both must use the same text, or a test waits for an answer that is never counted.
const QString kDoctorList = QStringLiteral("/doctor/doctorsearch/list.json");
const QString kSameDayDoctors = QStringLiteral("/doctor/registereddoctor/list.json");
const QString kDepartments = QStringLiteral("/hospital/department/listbyhospitalid.json");
const QString kSameDayDepartments = QStringLiteral("/external/dept/queryForDengho.json");
const QString kClinicGroup = QStringLiteral("/staticshiftcase/departlist.json");
const QString kWeeklyPlan = QStringLiteral("/staticshiftcase/deptshiftlist.json");

// The JSON body the app sent, and which keys were texts or numbers.
QVariantMap sentBody(const QVariant& entry) {
    // The recorded body may be a map already or still be text, and both end as a map. Text that
    // does not parse gives an empty map, so an empty result alone does not tell an empty body from
    // an unreadable one.
    const QVariant body = entry.toMap().value(QStringLiteral("body"));
    if (kit::isMap(body)) return body.toMap();
    return kit::json::parse(body.toString().toUtf8()).value_or(QVariant()).toMap();
}

class DoctorScreensTest : public apptest::ScreenTest {
protected:
    SubscribeDoctorListViewController* doctorList() const { return screenAs<SubscribeDoctorListViewController>(); }
    // Without a table the result is -1, which keeps a missing table apart from an empty one.
    int rows() const { return table() ? table()->numberOfRows(0) : -1; }
    QString countLabel() const {
        // The cast goes to the base class, so the label is found on the appointment list and on
        // the same-day list alike. An empty text means that there is no such list on top or that
        // its label is not there yet.
        auto* list = qobject_cast<DoctorListViewControllerBase*>(topScreen());
        return list && list->lblTitle() ? list->lblTitle()->text() : QString();
    }
    // Opens the appointment doctor list of a department as the department
    // list would.
    void openDoctorList(const QString& deptId, const QString& deptName, const QString& listType = QStringLiteral("2")) {
        // List type "2" is the booking list, which asks for slots and shows their marks; the tests
        // pass "1" for browsing, which does neither.
        open(QStringLiteral("S10011"), {{QStringLiteral("deptId"), deptId},
                                        {QStringLiteral("deptName"), deptName},
                                        {QStringLiteral("doctorListType"), listType},
                                        {QStringLiteral("curOrderType"), 1}});
    }
    void showRow(int row) {
        // Scrolling is what brings the spinner row into view, and its showing asks for the next
        // page. So this helper can start a request as well as move the table.
        scrollTo(0, row);
        kit::test::settle();
    }
    // Taps a row as a finger would (rows kept for reuse may still show an
    // earlier doctor's name, so rows are tapped by place, not by text).
    void tapRow(int row) {
        showRow(row);
        // A failed assert leaves this helper and not the test that called it, so the caller goes
        // on and checks the page id itself.
        ASSERT_TRUE(kit::test::tapRow(table(), {0, row}));
        advance(1);   // the page switch
    }
    // The result is null when there is no table or when the row has another kind of cell, such as
    // the spinner row, so callers assert before they use it.
    DoctorInfoCell* cellAt(int row) const {
        return table() ? qobject_cast<DoctorInfoCell*>(table()->cellForRow({0, row})) : nullptr;
    }
};

TEST_F(DoctorScreensTest, AppointmentRoadPagesThroughADepartmentAndOpensTheDoctorsPage) {
    open(QStringLiteral("S10000"));
    // The home tile "预约挂号".
    open(QStringLiteral("S10002"), {{QStringLiteral("curOrderType"), 1}});
    ASSERT_TRUE(waitForAnswer(kDepartments));
    const QVariantList asked = requests(kDepartments);
    // The slot filter travels as the number 8, not as text. The doctor list for booking sends the
    // same key, and the browsing road leaves it out.
    EXPECT_EQ(sentBody(asked.first()).value(QStringLiteral("haoyuan")), QVariant(qint64(8)));
    EXPECT_EQ(title(), QStringLiteral("选择科室"));
    EXPECT_TRUE(seesText(QStringLiteral("妇产科")));
    EXPECT_TRUE(seesText(QStringLiteral("儿科")));
    EXPECT_TRUE(seesText(QStringLiteral("围产医学")));   // the first group is chosen
    screenshot(QStringLiteral("S10002-departments"));

    ASSERT_TRUE(tap(QStringLiteral("产科")));
    ASSERT_EQ(topPageId(), QStringLiteral("S10011"));
    auto* order = session::OrderInfoManager::shareManager();
    // The choice goes into the shared order manager as well as into the next page's parameters, so
    // later steps of the order can read it there.
    ASSERT_TRUE(order->selectedDeparment);
    EXPECT_EQ(kit::stringValue(order->selectedDeparment->name), QStringLiteral("产科"));
    ASSERT_TRUE(waitForAnswer(kDoctorList));
    EXPECT_EQ(title(), QStringLiteral("产科"));
    EXPECT_EQ(countLabel(), QStringLiteral("共有医生25名"));
    EXPECT_EQ(rows(), 11);   // ten doctors and the spinner row
    QVariantMap first = sentBody(requests(kDoctorList).value(0));
    EXPECT_EQ(first.value(QStringLiteral("department")), QVariant(QStringLiteral("2001")));
    // The first page is asked for with texts, "1" and "10", while further pages use the numbers 2
    // and 10. The test holds both forms, so a change that makes them alike will show here.
    EXPECT_EQ(first.value(QStringLiteral("pageNo")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(first.value(QStringLiteral("pageSize")), QVariant(QStringLiteral("10")));
    EXPECT_EQ(first.value(QStringLiteral("haoyuan")), QVariant(qint64(8)));
    // 产科 takes on-site booking: every mark reads so.
    ASSERT_TRUE(cellAt(0));
    EXPECT_EQ(cellAt(0)->overplusMark()->currentTitle(), QStringLiteral("现场预约"));
    // Portraits arrive after the rows, from the back-end.
    const kit::Image placeholder = kit::Image::named(QStringLiteral("expert_small.png"));
    // The cell is fetched again at every look, because the table may put another cell in that row
    // while the portrait loads. A pointer taken once could go on pointing at the wrong cell.
    EXPECT_TRUE(kit::test::waitUntil([&] { return cellAt(0) && !(cellAt(0)->header()->image() == placeholder); }, 5000));
    kit::test::settle();
    screenshot(QStringLiteral("S10011-first-page"));

    showRow(10);
    // The number counts the answers on this path since the test began, so 2 means the first page
    // and one more.
    ASSERT_TRUE(waitForAnswer(kDoctorList, 2));
    QVariantMap second = sentBody(requests(kDoctorList).value(1));
    EXPECT_EQ(second.value(QStringLiteral("pageNo")), QVariant(qint64(2)));
    EXPECT_EQ(second.value(QStringLiteral("pageSize")), QVariant(qint64(10)));
    EXPECT_EQ(second.value(QStringLiteral("department")), QVariant(QStringLiteral("2001")));
    // Two pages of ten and the spinner row make 21. The next page brings the last five, and 25
    // rows match the total, so the spinner goes.
    EXPECT_EQ(rows(), 21);
    showRow(20);
    ASSERT_TRUE(waitForAnswer(kDoctorList, 3));
    EXPECT_EQ(rows(), 25);   // the last page: no spinner row
    showRow(24);
    // Showing the very last row asks for nothing: the count stays at three requests for 25 doctors
    // in pages of ten.
    EXPECT_EQ(requests(kDoctorList).size(), 3);
    screenshot(QStringLiteral("S10011-last-page"));

    // The first doctor belongs to an expert team.
    tapRow(0);
    EXPECT_EQ(topPageId(), QStringLiteral("S30030"));
    const QVariantMap handed = topScreen()->parameters();
    // The same id is handed over under two keys, doctorId and expertId. The list's own parameters,
    // such as the department and the list type, go along with it.
    EXPECT_EQ(handed.value(QStringLiteral("doctorId")), QVariant(QStringLiteral("3001")));
    EXPECT_EQ(handed.value(QStringLiteral("expertId")), QVariant(QStringLiteral("3001")));
    EXPECT_EQ(handed.value(QStringLiteral("type")), QVariant(0));
    EXPECT_EQ(handed.value(QStringLiteral("deptId")), QVariant(QStringLiteral("2001")));
    EXPECT_EQ(handed.value(QStringLiteral("doctorListType")), QVariant(QStringLiteral("2")));
    EXPECT_EQ(handed.value(QStringLiteral("curOrderType")), QVariant(1));
    ASSERT_TRUE(order->selectedDoctor);
    EXPECT_EQ(kit::stringValue(order->selectedDoctor->ID), QStringLiteral("3001"));

    // Back on the list: what was loaded stays, nothing is asked again.
    goBack();
    ASSERT_EQ(topPageId(), QStringLiteral("S10011"));
    EXPECT_EQ(rows(), 25);
    // Coming back must not reload: a new first page would throw away the 25 rows and the place in
    // the list.
    EXPECT_EQ(requests(kDoctorList).size(), 3);
    // The fourth doctor's team name has one character: the booking page.
    tapRow(3);
    // A team name of one character does not count as a team, so 3004 goes to S10016, where 3001,
    // which has a real team, went to S30030.
    EXPECT_EQ(topPageId(), QStringLiteral("S10016"));
    EXPECT_EQ(topScreen()->parameters().value(QStringLiteral("doctorId")), QVariant(QStringLiteral("3004")));
}

TEST_F(DoctorScreensTest, SlotMarksFollowTheDoctorsSlotsOnlyWhenBooking) {
    openDoctorList(QStringLiteral("2003"), QStringLiteral("妇科"));
    ASSERT_TRUE(waitForAnswer(kDoctorList));
    ASSERT_GE(rows(), 10);
    int left = 0, none = 0;
    // Five rows are enough to meet both kinds of doctor, and the two counts after the loop prove
    // it. Without them the loop would also pass on a list where no doctor has slots.
    for (int row = 0; row < 5; ++row) {
        showRow(row);
        DoctorInfoCell* cell = cellAt(row);
        ASSERT_TRUE(cell);
        // The expected mark is worked out from the doctor in the same cell, so the test checks
        // that mark and record agree and does not depend on which doctors have slots.
        const bool hasSlots = cell->doctor()->hasSlotsLeft();
        EXPECT_FALSE(cell->overplusMark()->isHidden());
        EXPECT_EQ(cell->overplusMark()->currentTitle(), hasSlots ? QStringLiteral("有号源") : QStringLiteral("无号源"));
        (hasSlots ? left : none)++;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(none, 0);
    showRow(0);
    screenshot(QStringLiteral("S10011-slot-marks"));

    // Browsing: no slot data asked for, marks hidden, every plain doctor
    // opens the non-booking page.
    goBack();
    openDoctorList(QStringLiteral("2003"), QStringLiteral("妇科"), QStringLiteral("1"));
    ASSERT_TRUE(waitForAnswer(kDoctorList, 2));
    EXPECT_FALSE(sentBody(requests(kDoctorList).value(1)).contains(QStringLiteral("haoyuan")));
    ASSERT_TRUE(cellAt(0));
    EXPECT_TRUE(cellAt(0)->overplusMark()->isHidden());
    const auto plain = kit::unwrap<doctors::Doctor>(doctorList()->docList()->items.toList().value(0));
    // The doctor must have no team, because team membership can lead to another page and the check
    // after the tap would then say nothing about browsing.
    ASSERT_FALSE(plain->hasExpertTeam());
    tapRow(0);
    EXPECT_EQ(topPageId(), QStringLiteral("S10047"));
}

TEST_F(DoctorScreensTest, AnEmptyDepartmentShowsZeroDoctorsAndNoSpinner) {
    open(QStringLiteral("S10002"), {{QStringLiteral("curOrderType"), 1}});
    ASSERT_TRUE(waitForAnswer(kDepartments));
    // 营养科 lies in another group than the one chosen at first, so its group has to be tapped before
    // the department can be seen.
    ASSERT_TRUE(tap(QStringLiteral("其他科室")));
    ASSERT_TRUE(tap(QStringLiteral("营养科")));
    ASSERT_TRUE(waitForAnswer(kDoctorList));
    EXPECT_EQ(countLabel(), QStringLiteral("共有医生0名"));
    EXPECT_EQ(rows(), 0);
    // The pause gives a wrongly started request time to appear; checking the count at once could
    // miss it.
    advance(1);
    EXPECT_EQ(requests(kDoctorList).size(), 1);
    screenshot(QStringLiteral("S10011-empty"));
}

TEST_F(DoctorScreensTest, PagingStopsAfterAPageWithoutDoctors) {
    openDoctorList(QStringLiteral("2001"), QStringLiteral("产科"));
    ASSERT_TRUE(waitForAnswer(kDoctorList));
    ASSERT_EQ(rows(), 11);
    // The second page claims more pages but brings nobody.
    fault(kDoctorList, QStringLiteral("reply"),
          {{QStringLiteral("once"), true},
           {QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                                                 {QStringLiteral("flag"), QStringLiteral("0")},
                                                 {QStringLiteral("pageNo"), 2}, {QStringLiteral("pageSize"), 10},
                                                 {QStringLiteral("pageCount"), 3}, {QStringLiteral("recordCount"), 25},
                                                 {QStringLiteral("items"), QVariantList()}}}});
    showRow(10);
    ASSERT_TRUE(waitForAnswer(kDoctorList, 2));
    // The reply still claims three pages, but an empty page ends the paging: the ten loaded
    // doctors stay and the spinner row goes, 11 - 1 = 10.
    EXPECT_EQ(rows(), 10);
    // Going to the end and back and to the end again would start a request if the last row still
    // asked for more.
    showRow(9);
    showRow(0);
    showRow(9);
    advance(1);
    EXPECT_EQ(requests(kDoctorList).size(), 2);
}

TEST_F(DoctorScreensTest, APageThatIsNotTheNextOneIsNotAppended) {
    openDoctorList(QStringLiteral("2001"), QStringLiteral("产科"));
    ASSERT_TRUE(waitForAnswer(kDoctorList));
    // Asked for page 2, the answer says page 3.
    QVariantList stray;
    // The stray doctors have ids from 90 to 99 and names of their own, and there are ten of them,
    // a full page. If they were taken, the list would hold 20 items and not 10.
    for (int i = 0; i < 10; ++i)
        stray.append(QVariantMap{{QStringLiteral("doctorId"), QStringLiteral("9%1").arg(i)},
                                 {QStringLiteral("doctorName"), QStringLiteral("错页%1").arg(i)}});
    fault(kDoctorList, QStringLiteral("reply"),
          {{QStringLiteral("once"), true},
           {QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                                                 {QStringLiteral("flag"), QStringLiteral("0")},
                                                 {QStringLiteral("pageNo"), 3}, {QStringLiteral("pageSize"), 10},
                                                 {QStringLiteral("pageCount"), 3}, {QStringLiteral("recordCount"), 25},
                                                 {QStringLiteral("items"), stray}}}});
    showRow(10);
    ASSERT_TRUE(waitForAnswer(kDoctorList, 2));
    EXPECT_EQ(doctorList()->docList()->items.toList().size(), 10);
    // The page number has to stay at 1 together with the items. Were it taken from the stray
    // reply, the next request would skip page 2 and its ten doctors would be missing.
    EXPECT_EQ(doctorList()->docList()->pageNo, 1);
    EXPECT_EQ(rows(), 11);
    // The spinner's next showing asks for page 2 again, and that one is taken.
    showRow(0);
    showRow(10);
    ASSERT_TRUE(waitForAnswer(kDoctorList, 3));
    EXPECT_EQ(sentBody(requests(kDoctorList).value(2)).value(QStringLiteral("pageNo")), QVariant(qint64(2)));
    EXPECT_EQ(rows(), 21);
}

TEST_F(DoctorScreensTest, OnlyOneFurtherPageIsAskedForAtATime) {
    openDoctorList(QStringLiteral("2001"), QStringLiteral("产科"));
    ASSERT_TRUE(waitForAnswer(kDoctorList));
    // The delay keeps page 2 on its way while the spinner row is shown three times, which is what
    // could start three requests.
    fault(kDoctorList, QStringLiteral("delay"), {{QStringLiteral("once"), true}, {QStringLiteral("delayMs"), 800}});
    showRow(10);
    showRow(0);
    showRow(10);
    showRow(0);
    showRow(10);
    ASSERT_TRUE(waitForAnswer(kDoctorList, 2));
    kit::test::settle();
    // Two requests in all, the first page and one further page. A second request for page 2 could
    // add its ten doctors twice, and the rows would then not be 21.
    EXPECT_EQ(requests(kDoctorList).size(), 2);
    EXPECT_EQ(rows(), 21);
}

TEST_F(DoctorScreensTest, FailedPagesLeaveTheListAsItWasWithoutAMessage) {
    struct Case {
        const char* name;
        QString kind;
        QVariantMap more;
    };
    // These faults have no "once", so they last until they are cleared, and the first page and a
    // later page can each be tried with the same failure.
    const QList<Case> cases = {
        {"server error", QStringLiteral("status"), {{QStringLiteral("status"), 500}}},
        {"not JSON", QStringLiteral("unparsable"), {}},
        {"dropped", QStringLiteral("drop"), {}},
        {"refused", QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), QStringLiteral("科室不存在")}}},
        {"flagged", QStringLiteral("flag"), {{QStringLiteral("message"), QStringLiteral("暂无号源")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFaults();
        // The message records are emptied for each case, so that a message seen below can only
        // come from this one.
        ui::MixProgressHUD::clearRecords();
        // A first page that fails leaves the cleared list.
        fault(kDoctorList, c.kind, c.more);
        openDoctorList(QStringLiteral("2001"), QStringLiteral("产科"));
        ASSERT_TRUE(waitForAnswer(kDoctorList, int(requests(kDoctorList).size()) + 1));
        kit::test::settle();
        advance(1);
        EXPECT_EQ(rows(), 0);
        // An empty label is not the same as 共有医生0名: after a failure the number of doctors is
        // unknown, while an empty department is a successful answer.
        EXPECT_EQ(countLabel(), QString());
        EXPECT_EQ(progressText(), QString());
        // A later page that fails keeps the first page and its spinner.
        clearFaults();
        goBack();
        openDoctorList(QStringLiteral("2001"), QStringLiteral("产科"));
        const int before = int(requests(kDoctorList).size());
        ASSERT_TRUE(waitForAnswer(kDoctorList, before));
        kit::test::settle();
        ASSERT_EQ(rows(), 11);
        fault(kDoctorList, c.kind, c.more);
        showRow(10);
        ASSERT_TRUE(waitForAnswer(kDoctorList, before + 1));
        kit::test::settle();
        advance(1);
        // The spinner row stays after the failure, so the page can be asked for again the next
        // time that row is shown.
        EXPECT_EQ(rows(), 11);
        EXPECT_EQ(countLabel(), QStringLiteral("共有医生25名"));
        goBack();
    }
}

TEST_F(DoctorScreensTest, ANotSignedInAnswerKeepsTheListShown) {
    openDoctorList(QStringLiteral("2001"), QStringLiteral("产科"));
    ASSERT_TRUE(waitForAnswer(kDoctorList));
    // The pointer is taken while the list is on top. The client answers code -2 by opening the
    // sign-in page, and from then on the top screen is not the list.
    auto* list = doctorList();
    ASSERT_TRUE(list);
    fault(kDoctorList, QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("-2")}, {QStringLiteral("once"), true}});
    showRow(10);
    ASSERT_TRUE(waitForAnswer(kDoctorList, 2));
    kit::test::settle();
    advance(2);
    EXPECT_EQ(list->docList()->items.toList().size(), 10);
    // The failed request must not leave the list marked as still loading, or the next page could
    // not be fetched after signing in.
    EXPECT_TRUE(list->ShouldLoadNextPage());
}

TEST_F(DoctorScreensTest, SameDayRoadListsTodaysDoctorsAndOpensTheSameDayPage) {
    open(QStringLiteral("S10030"), {{QStringLiteral("curOrderType"), 2}});
    ASSERT_TRUE(waitForAnswer(kSameDayDepartments));
    EXPECT_TRUE(sentBody(requests(kSameDayDepartments).value(0)).isEmpty());
    EXPECT_TRUE(seesText(QStringLiteral("产科")));
    screenshot(QStringLiteral("S10030-departments"));
    ASSERT_TRUE(tap(QStringLiteral("产科")));
    ASSERT_EQ(topPageId(), QStringLiteral("S10031"));
    ASSERT_TRUE(waitForAnswer(kSameDayDoctors));
    const QVariantMap body = sentBody(requests(kSameDayDoctors).value(0));
    EXPECT_EQ(body.value(QStringLiteral("departmentId")), QVariant(QStringLiteral("2001")));
    EXPECT_EQ(body.value(QStringLiteral("pageNo")), QVariant(QStringLiteral("1")));
    auto* list = screenAs<DenghoDoctorListViewController>();
    ASSERT_TRUE(list && list->docList());
    // The number of today's doctors is read from the reply and not written down, so the test does
    // not depend on how many the seeded hospital has on a given day.
    const int total = list->docList()->recordCount;
    ASSERT_GT(total, 0);
    EXPECT_EQ(countLabel(), QStringLiteral("  共有医生%1名").arg(total));
    // The spinner row appears only when there is more than one page: 7 doctors would give 7 rows,
    // and 25 would give 10 + 1 = 11.
    EXPECT_EQ(rows(), qMin(total, 10) + (total > 10 ? 1 : 0));
    screenshot(QStringLiteral("S10031-doctors"));
    const auto doctor = kit::unwrap<doctors::Doctor>(list->docList()->items.toList().value(0));
    tapRow(0);
    EXPECT_EQ(topPageId(), QStringLiteral("S10047"));
    EXPECT_EQ(topScreen()->parameters().value(QStringLiteral("doctorId")), doctor->ID);
    EXPECT_EQ(topScreen()->parameters().value(QStringLiteral("doctorListType")), QVariant(QStringLiteral("2")));
}

TEST_F(DoctorScreensTest, SameDayMarksFollowTodaysSlots) {
    open(QStringLiteral("S10031"), {{QStringLiteral("deptId"), QStringLiteral("2003")},
                                    {QStringLiteral("deptName"), QStringLiteral("妇科")},
                                    {QStringLiteral("doctorListType"), QStringLiteral("2")}});
    ASSERT_TRUE(waitForAnswer(kSameDayDoctors));
    auto* list = screenAs<DenghoDoctorListViewController>();
    ASSERT_TRUE(list && list->docList());
    // The loop counts the items and not the table's rows, because a spinner row at the end would
    // have no doctor cell.
    const int shown = int(list->docList()->items.toList().size());
    ASSERT_GT(shown, 0);
    for (int row = 0; row < shown; ++row) {
        showRow(row);
        DoctorInfoCell* cell = cellAt(row);
        ASSERT_TRUE(cell);
        // On this page the mark depends on the status for the day and not on hasSlotsLeft(): 4
        // gives 有号源, and any other value gives 无号源.
        const bool today = kit::intValue(cell->doctor()->doctorHaoyuanStatusForDay) == 4;
        EXPECT_FALSE(cell->overplusMark()->isHidden());
        EXPECT_EQ(cell->overplusMark()->currentTitle(), today ? QStringLiteral("有号源") : QStringLiteral("无号源"));
    }
}

TEST_F(DoctorScreensTest, TimetableListsExpertClinicsFirstWhicheverAnswersFirst) {
    // The expert group's answer comes late.
    fault(kClinicGroup, QStringLiteral("delay"), {{QStringLiteral("once"), true}, {QStringLiteral("delayMs"), 700}});
    open(QStringLiteral("S100020000"));
    ASSERT_TRUE(waitForAnswer(kClinicGroup, 2));
    auto* screen = screenAs<SubscribeDeptListViewController>();
    ASSERT_TRUE(screen);
    // An answered request is not yet a filled page, because the page still has to take both
    // answers in. So the test waits for the two groups themselves.
    kit::test::waitUntil([&] { return screen->deptAry().size() == 2; }, 5000);
    QList<qint64> types;
    for (const QVariant& r : requests(kClinicGroup)) {
        const QVariantMap body = sentBody(r);
        // The clinic type has to travel as a number; a text "0" or "1" would pass a comparison
        // made after conversion.
        ASSERT_TRUE(kit::isNumber(body.value(QStringLiteral("clinicType"))));
        types << body.value(QStringLiteral("clinicType")).toLongLong();
    }
    // The order in which the two requests reach the back-end is not fixed, so the types are sorted
    // before they are compared. The order of the groups on the page is fixed, and it is checked
    // separately.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (QList<qint64>{0, 1}));
    ASSERT_EQ(screen->deptAry().size(), 2);
    EXPECT_EQ(kit::stringValue(screen->deptAry().at(0)->deptName), QStringLiteral("专家门诊"));
    EXPECT_EQ(kit::stringValue(screen->deptAry().at(1)->deptName), QStringLiteral("专科门诊"));
    screenshot(QStringLiteral("S100020000-clinic-groups"));
}

TEST_F(DoctorScreensTest, ADepartmentWithoutItsIdOrNameLeadsNowhere) {
    // The first item lacks the id, the second lacks the name, and the third has both and shows
    // that a complete row still opens its page.
    const QVariantList items = {
        QVariantMap{{QStringLiteral("deptName"), QStringLiteral("无编号科室")}},
        QVariantMap{{QStringLiteral("deptId"), QStringLiteral("2998")}},
        QVariantMap{{QStringLiteral("deptId"), QStringLiteral("2001")}, {QStringLiteral("deptName"), QStringLiteral("产科")}},
    };
    // Without "once" the same reply goes to both clinic groups, so it does not matter which group
    // is chosen on the page.
    fault(kClinicGroup, QStringLiteral("reply"),
          {{QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                                                  {QStringLiteral("flag"), QStringLiteral("0")},
                                                  {QStringLiteral("items"), items}}}});
    open(QStringLiteral("S100020000"));
    ASSERT_TRUE(waitForAnswer(kClinicGroup, 2));
    auto* screen = screenAs<SubscribeDeptListViewController>();
    ASSERT_TRUE(screen);
    kit::test::waitUntil([&] { return screen->deptAry().size() == 2; }, 5000);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        // The selection is called directly, since the row without a name has no text by which it
        // could be tapped. The page is called without a table and must not need one here.
        screen->subtableDidSelectedIndexPath(nullptr, {0, row});
        advance(1);
        EXPECT_EQ(topPageId(), QStringLiteral("S100020000"));
    }
    ASSERT_TRUE(tap(QStringLiteral("产科")));
    EXPECT_EQ(topPageId(), QStringLiteral("S30035"));
}

TEST_F(DoctorScreensTest, TimetableShowsExpertsOrMarksByGroup) {
    open(QStringLiteral("S10000"));
    // The home tile "门诊排班".
    open(QStringLiteral("S100020000"));
    ASSERT_TRUE(waitForAnswer(kClinicGroup, 2));
    auto* groups = screenAs<SubscribeDeptListViewController>();
    ASSERT_TRUE(groups);
    kit::test::waitUntil([&] { return groups->deptAry().size() == 2; }, 5000);
    ASSERT_TRUE(tap(QStringLiteral("产科")));
    ASSERT_EQ(topPageId(), QStringLiteral("S30035"));
    ASSERT_TRUE(waitForAnswer(kWeeklyPlan));
    auto* plan = screenAs<MenzhenPaiBanViewControler>();
    ASSERT_TRUE(plan);
    kit::test::waitUntil([&] { return plan->menzhen() != nullptr; }, 5000);
    EXPECT_EQ(title(), QStringLiteral("专家门诊"));
    EXPECT_TRUE(seesText(QStringLiteral("产科")));
    EXPECT_TRUE(seesText(QStringLiteral("日期")));
    EXPECT_TRUE(seesText(QStringLiteral("周一")));
    ASSERT_EQ(rows(), 7);
    ASSERT_TRUE(plan->menzhen());
    // Some half-day names its experts.
    bool named = false;
    // Either label will do, because which half-day has experts depends on the data. Hidden labels
    // do not count, since a reused cell may keep an old text in them.
    for (int row = 0; row < 7; ++row)
        if (auto* cell = qobject_cast<MenzhenCell*>(table()->cellForRow({0, row})))
            named = named || (!cell->label2()->isHidden() && !cell->label2()->text().isEmpty()) ||
                    (!cell->label3()->isHidden() && !cell->label3()->text().isEmpty());
    EXPECT_TRUE(named);
    EXPECT_EQ(sentBody(requests(kWeeklyPlan).value(0)).value(QStringLiteral("deptId")), QVariant(QStringLiteral("2001")));
    screenshot(QStringLiteral("S30035-experts"));

    goBack();
    ASSERT_TRUE(tap(QStringLiteral("专科门诊")));
    ASSERT_TRUE(tap(QStringLiteral("产科")));
    ASSERT_TRUE(waitForAnswer(kWeeklyPlan, 2));
    kit::test::waitUntil([&] { return plan->menzhen() != nullptr; }, 5000);
    EXPECT_EQ(title(), QStringLiteral("专科门诊"));
    int marks = 0;
    for (int row = 0; row < rows(); ++row)
        if (auto* cell = qobject_cast<MenzhenCell*>(table()->cellForRow({0, row}))) {
            EXPECT_TRUE(cell->label2()->isHidden());
            // Each picture that is shown counts as 1, so a row adds 0, 1 or 2. The sum has to be
            // above 0, because hidden labels alone would also fit an empty timetable.
            marks += !cell->img1()->isHidden() + !cell->img2()->isHidden();
        }
    EXPECT_GT(marks, 0);
    screenshot(QStringLiteral("S30035-marks"));

    // Opened without a group name, the page keeps its last title and mode.
    goBack();
    // The department comes from the parameters of the page just closed, so that page object must
    // still exist after going back. No group name is handed over this time, and 专科门诊 has to remain
    // from the visit before.
    open(QStringLiteral("S30035"), {{QStringLiteral("dept"), plan->parameters().value(QStringLiteral("dept"))}});
    ASSERT_TRUE(waitForAnswer(kWeeklyPlan, 3));
    kit::test::waitUntil([&] { return plan->menzhen() != nullptr; }, 5000);
    EXPECT_EQ(title(), QStringLiteral("专科门诊"));
    ASSERT_TRUE(table()->cellForRow({0, 0}));
    EXPECT_TRUE(qobject_cast<MenzhenCell*>(table()->cellForRow({0, 0}))->label2()->isHidden());
}

TEST_F(DoctorScreensTest, DepartmentListFailuresShowNoMessageAndKeepTheGroups) {
    struct Failure {
        const char* name;
        QString kind;
        QVariantMap more;
    };
    const QList<Failure> failures = {
        {"server error", QStringLiteral("status"), {{QStringLiteral("status"), 500}}},
        {"not JSON", QStringLiteral("unparsable"), {}},
        {"dropped", QStringLiteral("drop"), {}},
        {"refused", QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), QStringLiteral("暂停服务")}}},
        // Last: the client answers it by opening the sign-in page.
        {"not signed in", QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("-2")}}},
    };
    const QList<std::pair<QString, QString>> lists = {{QStringLiteral("S10002"), kDepartments},
                                                      {QStringLiteral("S10030"), kSameDayDepartments}};
    for (const auto& [page, path] : lists) {
        open(page, {{QStringLiteral("curOrderType"), 1}});
        ASSERT_TRUE(waitForAnswer(path));
        // The pointer is kept over the whole inner loop and read after each new opening, so the
        // test relies on the page id leading to the same page object again.
        auto* screen = qobject_cast<DeptColumnsViewController*>(topScreen());
        ASSERT_TRUE(screen);
        const int groups = int(screen->deptAry().size());
        ASSERT_GT(groups, 0);
        for (const Failure& f : failures) {
            SCOPED_TRACE((page + QLatin1Char(' ') + QLatin1String(f.name)).toStdString());
            // Opened anew (a push) with the back-end failing.
            goBack();
            clearFaults();
            fault(path, f.kind, f.more);
            ui::MixProgressHUD::clearRecords();
            // The requests are counted before the page opens, so asked + 1 is the answer to this
            // opening and not to an earlier one.
            const int asked = int(requests(path).size());
            // An empty department is planted first, so that the null check at the end proves that
            // opening the list clears the old choice even when the request fails.
            session::OrderInfoManager::shareManager()->selectedDeparment = std::make_shared<session::Department>();
            open(page, {{QStringLiteral("curOrderType"), 1}});
            ASSERT_TRUE(waitForAnswer(path, asked + 1));
            kit::test::settle();
            advance(1);
            EXPECT_EQ(int(screen->deptAry().size()), groups);
            EXPECT_EQ(progressText(), QString());
            EXPECT_FALSE(progressHistory().contains(QStringLiteral("暂停服务")));
            EXPECT_EQ(session::OrderInfoManager::shareManager()->selectedDeparment, nullptr);
        }
        clearFaults();
        // The last failure can leave the sign-in page on top, so the second list starts again from
        // the home page.
        open(QStringLiteral("S10000"));
    }
}

TEST_F(DoctorScreensTest, TimetableShowsOnlyTheGroupsThatArrived) {
    // The pointer is declared outside the loop because the part after it goes on using the page
    // found in the last round.
    SubscribeDeptListViewController* screen = nullptr;
    // A reply that is no JSON object carries no envelope: it is no success.
    const QList<std::pair<QString, QVariantMap>> failures = {
        {QStringLiteral("status"), {{QStringLiteral("status"), 500}}},
        {QStringLiteral("unparsable"), {}},
        {QStringLiteral("reply"), {{QStringLiteral("reply"), QVariantList{1, 2}}}},
    };
    for (auto [kind, more] : failures) {
        SCOPED_TRACE(kind.toStdString());
        clearFaults();
        // The page sends two requests and the fault takes one of them, so exactly one group has to
        // arrive. Without "once" both would fail.
        more.insert(QStringLiteral("once"), true);
        fault(kClinicGroup, kind, more);
        const int asked = int(requests(kClinicGroup).size());
        open(QStringLiteral("S100020000"));
        ASSERT_TRUE(waitForAnswer(kClinicGroup, asked + 2));
        screen = screenAs<SubscribeDeptListViewController>();
        ASSERT_TRUE(screen);
        // A failed group changes nothing on the page that could be waited for, so the test waits
        // until the client has no request left.
        kit::test::waitUntil([&] { return net::VantoroHttpClientNew::shareClient().operationCount() == 0; }, 5000);
        kit::test::settle();
        advance(1);
        // The size has to be 1 and not 2: a failed group leaves no empty entry behind. Which of
        // the two is missing depends on which request met the fault.
        ASSERT_EQ(screen->deptAry().size(), 1);
        EXPECT_FALSE(screen->deptAry().at(0)->departments().isEmpty());
        EXPECT_EQ(progressText(), QString());
        goBack();
    }
    // A success without "items" still shows its group, empty.
    clearFaults();
    // This time both requests get the reply, so both groups appear without departments. An empty
    // success and a failure must not look alike.
    fault(kClinicGroup, QStringLiteral("reply"),
          {{QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("flag"), QStringLiteral("0")}}}});
    const int asked = int(requests(kClinicGroup).size());
    open(QStringLiteral("S100020000"));
    ASSERT_TRUE(waitForAnswer(kClinicGroup, asked + 2));
    kit::test::waitUntil([&] { return screen->deptAry().size() == 2; }, 5000);
    ASSERT_EQ(screen->deptAry().size(), 2);
    EXPECT_EQ(kit::stringValue(screen->deptAry().at(0)->deptName), QStringLiteral("专家门诊"));
    EXPECT_TRUE(screen->deptAry().at(0)->departments().isEmpty());
}

TEST_F(DoctorScreensTest, BrowsingListOpensADepartmentsDoctorsWithoutSlotMarks) {
    // No page id leads to the browsing list; it is shown on the main stack.
    auto browse = std::make_shared<DoctorsDepartmentViewController>();
    app::PageManager::shareInstance()->curStack()->pushViewController(browse, false);
    advance(1);
    ASSERT_TRUE(waitForAnswer(kDepartments));
    // This list asks without the slot filter, unlike the booking list, which sends haoyuan on the
    // same path.
    EXPECT_TRUE(sentBody(requests(kDepartments).value(0)).isEmpty());
    ASSERT_TRUE(browse->doctorDepttable());
    ASSERT_GT(browse->deptAry().size(), 0);
    EXPECT_EQ(browse->doctorDepttable()->numberOfSections(), browse->deptAry().size());
    EXPECT_TRUE(seesText(QStringLiteral("妇产科")));
    screenshot(QStringLiteral("DoctorsDepartment-browsing"));

    auto* order = session::OrderInfoManager::shareManager();
    // The order type is set to the other value first, so that finding the appointment type after
    // the tap proves that the page has set it.
    order->orderType = session::OrderTypeRegistration;
    ASSERT_TRUE(kit::test::tapRow(browse->doctorDepttable(), {0, 0}));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10011"));
    EXPECT_EQ(order->orderType, int(session::OrderTypeAppointment));
    ASSERT_TRUE(order->selectedDeparment);
    const QVariantMap handed = topScreen()->parameters();
    EXPECT_EQ(handed.value(QStringLiteral("deptId")), QVariant(QStringLiteral("2001")));
    EXPECT_EQ(handed.value(QStringLiteral("doctorListType")), QVariant(QStringLiteral("1")));
    // These two keys do not appear in the other parameter checks here; they go with list type "1",
    // which makes the next page a browsing list.
    EXPECT_EQ(handed.value(QStringLiteral("isKSYS")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(handed.value(QStringLiteral("PAGEINDEX")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(handed.value(QStringLiteral("curOrderType")), QVariant(1));
    ASSERT_TRUE(waitForAnswer(kDoctorList));
    EXPECT_FALSE(sentBody(requests(kDoctorList).value(0)).contains(QStringLiteral("haoyuan")));

    // Shown again: the groups are asked for again; a failure says so.
    fault(kDepartments, QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), QStringLiteral("医院维护中")}});
    goBack();
    ASSERT_TRUE(waitForAnswer(kDepartments, 2));
    advance(0.5);
    EXPECT_TRUE(progressHistory().contains(QStringLiteral("医院维护中")));
    // The page shows the message and keeps its groups, where the two lists opened by page id fail
    // without a message.
    EXPECT_GT(browse->deptAry().size(), 0);   // the groups shown stay

    // A successful reply without "depts" is no failure: nothing shows.
    clearFaults();
    fault(kDepartments, QStringLiteral("reply"),
          {{QStringLiteral("once"), true},
           {QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("flag"), QStringLiteral("0")}}}});
    // The failure before has left its message in the history. It is dropped here, so that what is
    // found below belongs to the reply without groups.
    forgetProgressHistory();
    // Another page is put on top only to be closed again, since the browsing list asks for its
    // groups when it comes back into view.
    open(QStringLiteral("S10011"), {{QStringLiteral("deptId"), QStringLiteral("2001")}, {QStringLiteral("deptName"), QStringLiteral("产科")}});
    goBack();
    ASSERT_TRUE(waitForAnswer(kDepartments, 3));
    advance(0.5);
    EXPECT_FALSE(progressHistory().contains(QStringLiteral("加载失败")));
}

} // namespace
