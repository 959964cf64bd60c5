// An account's data belongs to its account. One account (A, 13800000001 with
// its six patients) uses a page; its session ends (a -2 from the back-end, or
// a plain sign-out); another account (B, 13800000003) signs in on the sign-in
// page: B sees home, drawn for B, and no text of A anywhere in the window.
// The sweep runs over a table of the pages that show an account's data; a
// check keeps that table in step with the page list.

#include "AccountScreenTest.h"

#include "account/FeedBackViewController.h"
#include "app/PageManager.h"
#include "booking/OrderListViewController.h"
#include "doctors/DoctorInfoViewControllerBase.h"
#include "kit/testing/ControlTesting.h"
#include "home/HomePageViewController.h"
#include "home/HomeTileView.h"
#include "patients/AddContactViewController.h"
#include "patients/ContactsViewController.h"
#include "patients/VerifyNameAndCarNoViewController.h"
#include "push/NBAdapter.h"
#include "push/NubixPushManager.h"
#include "push/PushMessageManager.h"
#include "session/CommonInfo.h"
#include "session/UserCenter.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"

#include "net/VantoroHttpClient.h"

#include <QDate>
#include <atomic>
#include <QImage>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QSet>

namespace {

const QString kSweepAccountA = QStringLiteral("13800000001");
const QString kSweepAccountB = QStringLiteral("13800000003");
const QString kSweepProfilePath = QStringLiteral("/user/profile/getinfo.json");
const QString kSweepNewName = QStringLiteral("陈红");
const QString kSweepNewIdCard = QStringLiteral("110102201503201280");
const QString kSweepNewCard = QStringLiteral("C7788");

// What of A may never show to B: its patients' names, ID-card numbers,
// mobile numbers, visit cards, its order numbers and its login id.
QStringList textsOfA() {
    QStringList out = {QStringLiteral("张三"), QStringLiteral("王芳"), QStringLiteral("张小明"), QStringLiteral("赵丽"),
                       QStringLiteral("孙强"), QStringLiteral("110101199003071233"), QStringLiteral("31010419850612452X"),
                       QStringLiteral("440306201001153410"), QStringLiteral("11010519560823002X"),
                       QStringLiteral("320102199211300569"), QStringLiteral("H0001"), QStringLiteral("H1001"),
                       QStringLiteral("H0002"), kSweepAccountA, QStringLiteral("139****000"), QStringLiteral("138****0001"),
                       // 张三's lab reports.
                       QStringLiteral("血常规"), QStringLiteral("肝功能"), QStringLiteral("血脂四项"), QStringLiteral("尿常规"),
                       // The patient A completes or adds on the way, and the card A types for it.
                       kSweepNewName, kSweepNewIdCard, kSweepNewCard};
    for (int i = 2; i <= 6; ++i) out << QStringLiteral("1391111000%1").arg(i);
    for (int i = 1; i <= 12; ++i) out << QStringLiteral("202612010000%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// One step of a person's road to a page.
struct Step {
    enum Kind { Open, Tile, Tap, FirstRow, Row, Schedule, Reach, Type, Back, OrderCode, NewPatient, Remember, Find, Segment } kind;
    QString a;
    QString b;
    QVariantMap params;
};
Step goOpen(const QString& page, const QVariantMap& params = {}) { return {Step::Open, page, {}, params}; }
Step goTile(const QString& title) { return {Step::Tile, title, {}, {}}; }
Step goTap(const QString& text) { return {Step::Tap, text, {}, {}}; }
Step goReach(const QString& page) { return {Step::Reach, page, {}, {}}; }
Step goType(const QString& field, const QString& text) { return {Step::Type, field, text, {}}; }
Step goFirstRow() { return {Step::FirstRow, {}, {}, {}}; }
Step goRow(int row) { return {Step::Row, QString::number(row), {}, {}}; }
// The schedule row of that session on the doctor page on top.
Step goSchedule(const QString& shiftCaseId) { return {Step::Schedule, shiftCaseId, {}, {}}; }
Step goBackStep() { return {Step::Back, {}, {}, {}}; }
// Scrolls the table on top, a section at a time, until a row shows the
// text, and taps it.
Step goFind(const QString& text) { return {Step::Find, text, {}, {}}; }
// That segment of the doctor page on top.
Step goSegment(const QString& title) { return {Step::Segment, title, {}, {}}; }
// Types the order code the sandbox texted for the session to the default
// patient and submits it (the order's SMS page).
Step goOrderCode(const QString& shiftCaseId) { return {Step::OrderCode, shiftCaseId, {}, {}}; }
// Fills the new-patient form on top (a woman, with the age her ID card
// gives) and saves it.
Step goNewPatient(const QString& name, const QString& idCard, const QString& mobile) {
    return {Step::NewPatient, name, idCard, {{QStringLiteral("mobile"), mobile}}};
}
// The texts on screen that are wholly of that pattern (an age, a fee) are
// A's: none may show to B.
Step goRemember(const QString& pattern) { return {Step::Remember, pattern, {}, {}}; }

const QVariantMap kSweepReload{{QStringLiteral("needReload"), 1}};

// The pages that show an account's data, each with the road its opener
// takes (as A, signed in, starting on home). The last step leaves the page on top.
struct SweepPage {
    QString pageId;
    QList<Step> road;
    // The page shows A's data only as pictures (no text to read).
    bool picturesOnly = false;
    // The account that walks the road, when not A.
    QString account = kSweepAccountA;
};

const QString kSweepAppointment = QStringLiteral("5014");

// From the home tile to a doctor's session: the appointment confirm screen
// with the account's default patient.
QList<Step> appointmentConfirm() {
    return {goTile(QStringLiteral("预约挂号")), goReach(QStringLiteral("S10002")), goTap(QStringLiteral("产科")),
            goReach(QStringLiteral("S10011")), goRow(3), goReach(QStringLiteral("S10016")), goSchedule(kSweepAppointment),
            goReach(QStringLiteral("S10041"))};
}
QList<Step> appointmentSmsStep() {
    return {goType(QStringLiteral("就诊卡后三位"), QStringLiteral("123")), goTap(QStringLiteral("确定")),
            goReach(QStringLiteral("S10056"))};
}
// The same-day department list as home opens it, a doctor with a session
// today, its confirm screen, and the patient A chooses there.
QList<Step> sameDayConfirm() {
    return {goOpen(QStringLiteral("S10030"), {{QStringLiteral("curOrderType"), 2}}), goTap(QStringLiteral("产科")),
            goReach(QStringLiteral("S10031")), goTap(QStringLiteral("顾雨桐")), goReach(QStringLiteral("S10047")),
            goSchedule(QStringLiteral("5031")), goReach(QStringLiteral("S10048")), goRow(0), goReach(QStringLiteral("S30013")),
            goTap(QStringLiteral("张三")), goReach(QStringLiteral("S10048"))};
}

const QList<SweepPage>& sweepPages() {
    static const QList<SweepPage> pages = {
        // Records: the patient choosers, report kinds and list, prescriptions, queue.
        {QStringLiteral("S10053"), {goOpen(QStringLiteral("S10053"))}},
        {QStringLiteral("S10052"), {goOpen(QStringLiteral("S10052"))}},
        {QStringLiteral("S40005"), {goOpen(QStringLiteral("S40005"))}},
        {QStringLiteral("S300111"), {goTile(QStringLiteral("取报告单")), goReach(QStringLiteral("S300111"))}},
        {QStringLiteral("S10024"),
         {goTile(QStringLiteral("取报告单")), goReach(QStringLiteral("S300111")), goTap(QStringLiteral("确定")),
          goReach(QStringLiteral("S300114")), goTap(QStringLiteral("检验报告")), goReach(QStringLiteral("S10024"))}},
        {QStringLiteral("S10025"),
         {goTile(QStringLiteral("取报告单")), goReach(QStringLiteral("S300111")), goTap(QStringLiteral("确定")),
          goReach(QStringLiteral("S300114")), goTap(QStringLiteral("检验报告")), goReach(QStringLiteral("S10024")),
          goTap(QStringLiteral("肝功能")), goReach(QStringLiteral("S10025"))},
         true},
        {QStringLiteral("S10050"), {goOpen(QStringLiteral("S10052")), goTap(QStringLiteral("张三")), goReach(QStringLiteral("S10050"))}},
        {QStringLiteral("S10051"),
         {goOpen(QStringLiteral("S10052")), goTap(QStringLiteral("张三")), goReach(QStringLiteral("S10050")),
          goFirstRow(), goReach(QStringLiteral("S10051"))}},
        {QStringLiteral("S40004"),
         {goOpen(QStringLiteral("S40006")), goType(QStringLiteral(" 就诊卡号"), QStringLiteral("H0001")),
          goTap(QStringLiteral("查询")), goReach(QStringLiteral("S40004"))}},
        {QStringLiteral("S10007"),
         {goOpen(QStringLiteral("S10007")), goType(QStringLiteral("就诊卡号"), QStringLiteral("H0001")),
          goType(QStringLiteral("姓名"), QStringLiteral("张三")), goTap(QStringLiteral("查询")),
          goReach(QStringLiteral("S10024")), goBackStep(), goReach(QStringLiteral("S10007"))}},
        {QStringLiteral("S40006"),
         {goOpen(QStringLiteral("S40006")), goType(QStringLiteral(" 就诊卡号"), QStringLiteral("H0001")),
          goTap(QStringLiteral("查询")), goReach(QStringLiteral("S40004")), goBackStep(), goReach(QStringLiteral("S40006"))}},
        {QStringLiteral("S10008"),
         {goOpen(QStringLiteral("S40006")), goType(QStringLiteral(" 就诊卡号"), QStringLiteral("H0001")),
          goTap(QStringLiteral("查询")), goReach(QStringLiteral("S40004")), goOpen(QStringLiteral("S10008"))}},
        // Patients.
        {QStringLiteral("S30004"), {goOpen(QStringLiteral("S30004"))}},
        {QStringLiteral("S30013"), {goOpen(QStringLiteral("S30013"))}},
        {QStringLiteral("S30005"), {goOpen(QStringLiteral("S30004")), goTap(QStringLiteral("王芳")), goReach(QStringLiteral("S30005"))}},
        {QStringLiteral("S30026"),
         {goOpen(QStringLiteral("S30004")), goTap(QStringLiteral("王芳")), goReach(QStringLiteral("S30005")), goRow(4),
          goReach(QStringLiteral("S30026")), goRemember(QStringLiteral("\\d{1,3}"))}},
        // The patient without name and ID card opens the completion page, which A fills in.
        {QStringLiteral("S30027"),
         {goOpen(QStringLiteral("S30004")), goFind(QStringLiteral("13911110006")), goReach(QStringLiteral("S30027")),
          goType(QStringLiteral("请输入真实姓名"), kSweepNewName), goType(QStringLiteral("请输入身份证号码"), kSweepNewIdCard),
          goType(QStringLiteral("请输入手机号码"), QStringLiteral("13911110006"))}},
        // A new patient's card page, with the card A types. A holds six
        // patients, the most an account may (with orders, none can go): the
        // account without patients adds this one.
        {QStringLiteral("S30028"),
         {goOpen(QStringLiteral("S30004")), goTap(QStringLiteral("添加")), goReach(QStringLiteral("S30006")),
          goNewPatient(kSweepNewName, kSweepNewIdCard, QStringLiteral("13712345678")), goReach(QStringLiteral("S30028")),
          goType(QStringLiteral("请输入就诊卡号"), kSweepNewCard)},
         false, QStringLiteral("13800000004")},
        // Orders.
        {QStringLiteral("S30001"), {goOpen(QStringLiteral("S30001"), kSweepReload)}},
        {QStringLiteral("S30015"), {goOpen(QStringLiteral("S30015"), kSweepReload)}},
        {QStringLiteral("S30003"),
         {goOpen(QStringLiteral("S30001"), kSweepReload), goFirstRow(), goReach(QStringLiteral("S30003"))}},
        // The account's own pages.
        {QStringLiteral("S30008"), {goOpen(QStringLiteral("S30008"), kSweepReload)}},
        {QStringLiteral("S10040"), {goOpen(QStringLiteral("S10040"), kSweepReload)}},
        {QStringLiteral("S30020"), {goOpen(QStringLiteral("S30020"))}},
        // Feedback: its contact field holds the account's mobile.
        {QStringLiteral("S30010"), {goOpen(QStringLiteral("S30007")), goTap(QStringLiteral("意见反馈")), goReach(QStringLiteral("S30010"))}},
        // Booking: the appointment confirm screen with the account's default patient.
        {QStringLiteral("S10041"), appointmentConfirm()},
        // Its SMS step, and the order paid at the hospital: the order placed.
        {QStringLiteral("S10056"), appointmentConfirm() + appointmentSmsStep()},
        {QStringLiteral("S10021"),
         appointmentConfirm() +
             QList<Step>{goRow(3), goReach(QStringLiteral("S10057")), goRow(1), goReach(QStringLiteral("S10041"))} +
             appointmentSmsStep() + QList<Step>{goOrderCode(kSweepAppointment), goReach(QStringLiteral("S10021"))}},
        // The same-day flow: its confirm screen with the patient A chose, and the order placed.
        {QStringLiteral("S10048"), sameDayConfirm()},
        {QStringLiteral("S10033"),
         sameDayConfirm() + QList<Step>{goType(QStringLiteral("就诊卡后三位"), QStringLiteral("789")), goTap(QStringLiteral("确定")),
                                        goReach(QStringLiteral("S10033"))}},
        // An unpaid order's "立即支付": the pay page shows the order's fee.
        {QStringLiteral("S10055"),
         {goOpen(QStringLiteral("S30001"), kSweepReload), goFirstRow(), goReach(QStringLiteral("S30003")),
          goTap(QStringLiteral("立即支付")), goReach(QStringLiteral("S10055")), goRemember(QStringLiteral("¥\\d+\\.\\d+ 元"))}},
        // The extra-slot form of an expert without bookable sessions (web content, as S30032).
        {QStringLiteral("S30031"),
         {goOpen(QStringLiteral("S30030"), {{QStringLiteral("doctorId"), QStringLiteral("3503")},
                                            {QStringLiteral("expertId"), QStringLiteral("3503")},
                                            {QStringLiteral("deptId"), QStringLiteral("2101")},
                                            {QStringLiteral("deptName"), QStringLiteral("产科")},
                                            {QStringLiteral("curOrderType"), 1},
                                            {QStringLiteral("type"), 0}}),
          goSegment(QStringLiteral("预约挂号")), goTap(QStringLiteral("申请加号")), goReach(QStringLiteral("S30031"))},
         true},
        // The back-end's page of the account's extra-slot applications (web content: no text to read here).
        {QStringLiteral("S30032"), {goOpen(QStringLiteral("S30032"))}, true},
        {QStringLiteral("S30021"), {goOpen(QStringLiteral("S30021"))}},
        {QStringLiteral("S30018"), {goOpen(QStringLiteral("S30018"))}},
        {QStringLiteral("S30019"), {goOpen(QStringLiteral("S30019"))}},
        {QStringLiteral("S10045"), {goOpen(QStringLiteral("S10053")), goTap(QStringLiteral("张小明")), goReach(QStringLiteral("S10045"))}},
    };
    return pages;
}

const QList<Step>& roadTo(const QString& pageId) {
    for (const SweepPage& page : sweepPages())
        if (page.pageId == pageId) return page.road;
    static const QList<Step> none;
    return none;
}

// Pages that show nothing of an account (the sign-in and registration
// flow, the hospital's own pages, doctors and schedules, triage, news, forms
// that start empty), or whose account data another suite owns: the push
// notices (S300112 with its notices, S300113) are kept per owner by the
// message store and checked there.
const QStringList& pagesWithoutAccountData() {
    static const QStringList pages = {
        QStringLiteral("S10000"), QStringLiteral("S10001"), QStringLiteral("S10002"), QStringLiteral("S100020000"),
        QStringLiteral("S10003"), QStringLiteral("S10006"), QStringLiteral("S10009"), QStringLiteral("S10010"),
        QStringLiteral("S10011"), QStringLiteral("S10012"), QStringLiteral("S10013"), QStringLiteral("S10015"),
        QStringLiteral("S10016"), QStringLiteral("S10017"), QStringLiteral("S10018"), QStringLiteral("S10019"),
        QStringLiteral("S10020"), QStringLiteral("S10029"), QStringLiteral("S10030"), QStringLiteral("S10031"),
        QStringLiteral("S10034"), QStringLiteral("S10035"), QStringLiteral("S10036"), QStringLiteral("S10039"),
        QStringLiteral("S10042"), QStringLiteral("S10043"), QStringLiteral("S10044"), QStringLiteral("S10046"),
        QStringLiteral("S10047"), QStringLiteral("S10049"), QStringLiteral("S10057"), QStringLiteral("S10058"),
        QStringLiteral("S10059"), QStringLiteral("S10060"), QStringLiteral("S30006"), QStringLiteral("S30009"),
        QStringLiteral("S30014"), QStringLiteral("S10023"), QStringLiteral("S30029"),
        QStringLiteral("S30030"), QStringLiteral("S30034"), QStringLiteral("S30035"), QStringLiteral("S30050"),
        QStringLiteral("S30060"), QStringLiteral("S30061"), QStringLiteral("S300115"), QStringLiteral("S40007"),
        QStringLiteral("S30007"), QStringLiteral("S90000"), QStringLiteral("S30002"), QStringLiteral("S10054"), QStringLiteral("S300112"), QStringLiteral("S300113"),
        // The report kinds: the card the page carries for its next query shows nowhere.
        QStringLiteral("S300114"),
        // Forms for a new value (a patient's new mobile, sex or card, the account's new mobile and its code).
        QStringLiteral("S30017"), QStringLiteral("S10038"), QStringLiteral("S30025"), QStringLiteral("S30022"),
        QStringLiteral("S30023"),
    };
    return pages;
}

const QString kSweepUploadPath = QStringLiteral("/upload/commonupload");
const QString kSweepNoticeTitle = QStringLiteral("给张三的手术通知");

class AccountChangeTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        m_noticeObserver = kit::ObserverToken(kit::NotificationCenter::defaultCenter().addObserver(
            NubixPushManager::notifyNotification(), [heard = m_noticesHeard](const kit::Notification&) { ++*heard; }));
    }
    void TearDown() override {
        m_noticeObserver.reset();
        kit::ImagePicker::setFileChooser({});
        AccountScreenTest::TearDown();
    }

    // Texts of A a road's step read off its page.
    QStringList m_remembered;
    QTemporaryDir m_pictures;
    // Surgery notices the push client handed on (from its queues).
    std::shared_ptr<std::atomic<int>> m_noticesHeard = std::make_shared<std::atomic<int>>(0);
    kit::ObserverToken m_noticeObserver;

    // The user id of the signed-in account's loaded profile: its push login
    // and its notices go by it.
    static QString profileUserId() {
        const auto profile = session::UserCenter::shareCenter().profile();
        return profile ? kit::stringValue(profile->userId) : QString();
    }
    // A surgery notice for `userId` from the push server; once the app has
    // heard of it (when it went to a connection of the app's: the server
    // keeps it for the user's next login otherwise), the main queue has its
    // turn, where home would alert.
    void sendNoticeTo(const QString& userId) {
        const int before = *m_noticesHeard;
        const int sent = sendPush(userId, {{QStringLiteral("title"), kSweepNoticeTitle},
                                           {QStringLiteral("message"), QStringLiteral("明早八点手术")}});
        if (sent > 0) EXPECT_TRUE(waitUntil([&] { return *m_noticesHeard >= before + sent; }));
        advance(0.1);
        kit::test::settle();
    }
    // The message store lists (or counts) that notice now.
    static bool noticeListed() {
        const PushMessageManager& store = PushMessageManager::shareInstance();
        for (const auto& message : store.messages())
            if (message->title == kSweepNoticeTitle) return true;
        return false;
    }
    static bool surgeryAlertShows(const QString& alert) {
        return alert.contains(home::HomePageViewController::surgeryAlertMessage());
    }

    // A picture is added to a feedback and its upload is answered -2: the
    // feedback page goes back and the sign-in page opens over the page
    // below it, the session left as it was (the upload client ends none).
    bool uploadOpensTheSignInPage() {
        if (topPageId() != QStringLiteral("S30010")) {
            open(QStringLiteral("S30007"));
            letItLoad();
            if (!tap(QStringLiteral("意见反馈")) || !reachPage(QStringLiteral("S30010"))) return false;
        }
        auto* page = screenAs<FeedBackViewController>();
        if (!page || page->gridItems().isEmpty() || !m_pictures.isValid()) return false;
        const QString path = m_pictures.filePath(QStringLiteral("feedback.png"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(225, 87, 133));
        if (!picture.save(path, "PNG")) return false;
        kit::ImagePicker::setFileChooser([path](QWidget*, int) { return QStringList{path}; });
        fault(kSweepUploadPath, QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("-2")}, {QStringLiteral("once"), true}});
        const int uploads = int(requests(kSweepUploadPath).size());
        kit::Button* add = page->gridItems().last();
        if (add->objectName() != QLatin1String("feedbackAddPicture") || !kit::test::tap(add)) return false;
        kit::ActionSheet* sheet = kit::ActionSheet::topSheet();
        if (!sheet || !sheet->clickButton(QStringLiteral("手机相册"))) return false;
        if (!waitForAnswer(kSweepUploadPath, uploads + 1)) return false;
        return reachPage(QStringLiteral("S10017")) && session::UserCenter::shareCenter().isLogined();
    }

    // Lets the app take its answers in: the clock moves while any client
    // still has a request out, then a second more.
    void letItLoad() {
        kit::test::waitUntil([&] {
            advance(0.05);
            return net::VantoroHttpClient::shareClient().operationCount() == 0 &&
                   net::VantoroHttpClientNew::shareClient().operationCount() == 0;
        }, 10000);
        advance(1);
        kit::test::settle();
    }
    bool reachPage(const QString& pageId) {
        return kit::test::waitUntil([&] {
            advance(0.1);
            return topPageId() == pageId;
        }, 8000);
    }
    // A home tile, by its title.
    bool tapTile(const QString& title) {
        auto* home = screenAs<home::HomePageViewController>();
        if (!home) return false;
        for (int i = 0; i < home->tiles().size(); ++i)
            if (home->tiles()[i].title == title) return kit::test::tap(home->homeView()->buttons().at(i));
        return false;
    }
    // Signs in through the session and lets home load the profile it asks
    // for a second after a sign-in.
    bool signInAs(const QString& account) {
        const int before = int(requests(kSweepProfilePath).size());
        if (!signIn(account, seededPassword())) return false;
        advance(1);
        if (!waitForAnswer(kSweepProfilePath, before + 1)) return false;
        letItLoad();
        return true;
    }
    bool walk(const QList<Step>& road) {
        for (const Step& step : road) {
            switch (step.kind) {
            case Step::Open: open(step.a, step.params); break;
            case Step::Tile:
                if (!tapTile(step.a)) return false;
                break;
            case Step::Tap:
                if (!tap(step.a)) {
                    ADD_FAILURE() << "nothing to tap shows " << step.a.toStdString() << " on " << topPageId().toStdString()
                                  << ": " << textsOnScreen().join(QLatin1Char('|')).toStdString();
                    return false;
                }
                break;
            case Step::FirstRow: {
                kit::TableViewCell* cell = scrollTo(0, 0);
                if (!cell || !kit::test::tap(cell)) {
                    ADD_FAILURE() << "no first row on " << topPageId().toStdString();
                    return false;
                }
                break;
            }
            case Step::Row: {
                const int row = step.a.toInt();
                scrollTo(0, row);
                kit::test::settle();
                if (!table() || !kit::test::tapRow(table(), {0, row})) return false;
                break;
            }
            case Step::Schedule: {
                auto* page = screenAs<DoctorInfoViewControllerBase>();
                if (!page) return false;
                int row = -1;
                for (int i = 0; i < page->scheduleList().size(); ++i)
                    if (kit::stringValue(page->scheduleList().at(i)->ID) == step.a) row = i;
                if (row < 0) return false;
                kit::test::scrollToRow(page->tableView(), {page->scheduleSection(), row});
                if (!kit::test::tapRow(page->tableView(), {page->scheduleSection(), row})) return false;
                break;
            }
            case Step::Reach:
                if (!reachPage(step.a)) {
                    ADD_FAILURE() << "did not reach " << step.a.toStdString() << ", on " << topPageId().toStdString() << " ("
                                  << progressHistory().join(QLatin1Char('|')).toStdString() << ")";
                    return false;
                }
                break;
            case Step::Type:
                if (!retype(step.a, step.b)) return false;
                break;
            case Step::Back: goBack(); break;
            case Step::Find: {
                bool found = false;
                for (int section = 0; !found && table() && section < table()->numberOfSections(); ++section) {
                    scrollTo(section, 0);
                    kit::test::settle();
                    found = seesText(step.a) && tap(step.a);
                }
                if (!found) {
                    ADD_FAILURE() << "no row shows " << step.a.toStdString() << " on " << topPageId().toStdString();
                    return false;
                }
                break;
            }
            case Step::Segment: {
                auto* page = screenAs<DoctorInfoViewControllerBase>();
                if (!page || !kit::test::tapSegment(page->segmBtn(), step.a)) {
                    ADD_FAILURE() << "no segment " << step.a.toStdString() << " on " << topPageId().toStdString();
                    return false;
                }
                break;
            }
            case Step::OrderCode:
                if (!submitOrderCode(step.a)) {
                    ADD_FAILURE() << "no order code sent for " << step.a.toStdString();
                    return false;
                }
                break;
            case Step::NewPatient:
                if (!fillNewPatient(step.a, step.b, step.params.value(QStringLiteral("mobile")).toString())) {
                    ADD_FAILURE() << "the new-patient form did not take " << step.a.toStdString();
                    return false;
                }
                break;
            case Step::Remember: {
                const QRegularExpression whole(QRegularExpression::anchoredPattern(step.a));
                for (const QString& text : textsOnScreen())
                    if (whole.match(text).hasMatch()) m_remembered << text;
                break;
            }
            }
            letItLoad();
        }
        return true;
    }
    // Types the code the sandbox texted for A's default patient and the
    // session, and submits it.
    bool submitOrderCode(const QString& shiftCaseId) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("mobile"), QStringLiteral("patient:1001"));
        query.addQueryItem(QStringLiteral("type"), QStringLiteral("1001_") + shiftCaseId);
        const auto reply = sandbox().control("GET", QStringLiteral("/ctl/sms?") + query.toString(QUrl::FullyEncoded));
        const QString code = reply.json.toMap().value(QStringLiteral("code")).toString();
        return !code.isEmpty() && retype(QStringLiteral("请输入验证码"), code) && tap(QStringLiteral("提   交"));
    }
    // The new-patient form: the sex is chosen on a sheet the field's cover
    // opens, the age is the one the ID card's birth date gives today.
    bool fillNewPatient(const QString& name, const QString& idCard, const QString& mobile) {
        if (!type(QStringLiteral("姓名    请输入真实姓名，不可修改"), name) ||
            !type(QStringLiteral("身份证   请输入真实身份证，不可修改"), idCard) ||
            !type(QStringLiteral("手机号   预约相关信息会发送至就诊人手机"), mobile))
            return false;
        kit::TextField* sex = field(QStringLiteral("性别   必填"));
        if (!sex) return false;
        QWidget* top = sex->window();
        QWidget* hit = top->childAt(sex->mapTo(top, sex->rect().center()));
        while (hit && !qobject_cast<kit::Control*>(hit)) hit = hit->parentWidget();
        if (!hit || !kit::test::tap(hit)) return false;
        advance(0.5);
        kit::ActionSheet* sheet = kit::ActionSheet::topSheet();
        if (!sheet || !sheet->clickButton(QStringLiteral("女"))) return false;
        advance(0.5);
        const QDate birthday = QDate::fromString(idCard.mid(6, 8), QStringLiteral("yyyyMMdd"));
        const QDate today = kit::currentDateTime().date();
        int age = today.year() - birthday.year();
        while (age > 0 && !AddContactViewController::ageFitsBirthday(age, birthday, today)) --age;
        if (!type(QStringLiteral("年龄   必填"), QString::number(age)) || !tap(QStringLiteral("保存"))) return false;
        return pressAlertButton(QStringLiteral("确认保存"));
    }
    // The back-end ends A's session: the home page's next profile request
    // is answered -2, as any request could be.
    bool sessionEndsByTheBackEnd() {
        fault(kSweepProfilePath, QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("-2")}, {QStringLiteral("once"), true}});
        const int before = int(requests(kSweepProfilePath).size());
        kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadProfile"));
        if (!waitForAnswer(kSweepProfilePath, before + 1)) return false;
        letItLoad();
        return !session::UserCenter::shareCenter().isLogined() && reachPage(QStringLiteral("S10017"));
    }
    // B signs in on the sign-in page on top; the app's clock stands still
    // after the sign-in's answer, so home has not asked for B's profile yet.
    bool signInWithoutProfile(const QString& account) {
        if (topPageId() != QStringLiteral("S10017")) return false;
        if (!retype(QStringLiteral("请输入账号"), account) || !retype(QStringLiteral("请输入密码"), seededPassword()))
            return false;
        const int before = int(requests(QStringLiteral("/user/account/login.json")).size());
        if (!tap(QStringLiteral("登录"))) return false;
        return waitForSignIn(before + 1) && session::UserCenter::shareCenter().isLogined();
    }
    // B signs in on the sign-in page on top, and home loads B's profile.
    bool signInOnThePage(const QString& account) {
        const int profiles = int(requests(kSweepProfilePath).size());
        if (!signInWithoutProfile(account)) return false;
        advance(1);
        if (!waitForAnswer(kSweepProfilePath, profiles + 1)) return false;
        letItLoad();
        return session::UserCenter::shareCenter().isLogined();
    }
    // The texts of A the window shows.
    QStringList shownTextsOfA() const {
        QStringList shown;
        const QStringList marks = textsOfA();
        // A's records carry dates (reports, prescriptions, orders, tickets).
        static const QRegularExpression date(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"));
        for (const QString& text : textsOnScreen()) {
            bool ofA = text.contains(date) || m_remembered.contains(text);
            for (const QString& mark : marks) ofA = ofA || text.contains(mark);
            if (ofA) shown << text;
        }
        return shown;
    }
    // Any text of A in the window.
    bool showsAnyOf(const QStringList& marks) const {
        for (const QString& text : textsOnScreen())
            for (const QString& mark : marks)
                if (text.contains(mark)) return true;
        return false;
    }
};

// How A's screens stop being A's: the back-end ends its session (-2), A
// signs out, or B signs in over A's live session on the sign-in page an
// upload's -2 opened (the upload client leaves the session as it is).
enum class SessionEnd { BackEnd, SignOut, SignInOver };

class AccountChangeSweep : public AccountChangeTest,
                           public ::testing::WithParamInterface<std::tuple<int, SessionEnd>> {};

TEST_P(AccountChangeSweep, NothingOfTheFormerAccountShowsToTheNext) {
    const SweepPage& page = sweepPages().at(std::get<0>(GetParam()));
    const SessionEnd end = std::get<1>(GetParam());
    SCOPED_TRACE(page.pageId.toStdString());
    ASSERT_TRUE(signInAs(page.account));
    ASSERT_TRUE(walk(page.road));
    ASSERT_EQ(topPageId(), page.pageId);
    // The page shows A's data (else the sweep proves nothing for it).
    if (!page.picturesOnly) {
        ASSERT_FALSE(shownTextsOfA().isEmpty()) << textsOnScreen().join(QLatin1Char('|')).toStdString();
    }

    if (end == SessionEnd::BackEnd) {
        ASSERT_TRUE(sessionEndsByTheBackEnd());
    } else if (end == SessionEnd::SignOut) {
        signOut();
        letItLoad();
        open(QStringLiteral("S10017"));
    }
    if (end != SessionEnd::SignInOver) {
        ASSERT_TRUE(signInOnThePage(kSweepAccountB));
    } else {
        const QString userA = profileUserId();
        ASSERT_FALSE(userA.isEmpty());
        ASSERT_TRUE(uploadOpensTheSignInPage());
        // B's profile comes late: until it has come, nothing of A shows,
        // and a notice for A that arrives meanwhile is not B's.
        fault(kSweepProfilePath, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 1500}, {QStringLiteral("once"), true}});
        const int profiles = int(requests(kSweepProfilePath).size());
        ASSERT_TRUE(signInWithoutProfile(kSweepAccountB));
        EXPECT_EQ(topPageId(), QStringLiteral("S10000"));
        EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
        sendNoticeTo(userA);
        // Home asks for B's profile now; its answer waits in the sandbox.
        advance(1.1);
        ASSERT_TRUE(waitUntil([&] { return int(requests(kSweepProfilePath).size()) > profiles; }));
        advance(0.5);
        EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(surgeryAlertShows(alertText())) << alertText().toStdString();
        EXPECT_FALSE(noticeListed());
        ASSERT_TRUE(waitForAnswer(kSweepProfilePath, profiles + 1));
        letItLoad();
        // The push login is B's, and A's is gone.
        const QString userB = profileUserId();
        ASSERT_FALSE(userB.isEmpty());
        EXPECT_TRUE(waitUntil([&] { return onPushServer(userB) && !onPushServer(userA); }, 15000))
            << "B on the push server: " << onPushServer(userB) << ", A: " << onPushServer(userA);
        EXPECT_FALSE(surgeryAlertShows(alertText())) << alertText().toStdString();
        EXPECT_FALSE(noticeListed());
    }

    EXPECT_EQ(topPageId(), QStringLiteral("S10000"));
    EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
    if (end == SessionEnd::BackEnd && page.pageId == QStringLiteral("S10024"))
        screenshot(QStringLiteral("S10017-after-other-account"));   // the home B sees
    // Back from home leads nowhere: no page of A waits under it.
    goBack();
    letItLoad();
    EXPECT_EQ(topPageId(), QStringLiteral("S10000"));
    EXPECT_TRUE(shownTextsOfA().isEmpty());
}

std::string sweepName(const ::testing::TestParamInfo<std::tuple<int, SessionEnd>>& info) {
    const SessionEnd end = std::get<1>(info.param);
    return sweepPages().at(std::get<0>(info.param)).pageId.toStdString() +
           (end == SessionEnd::BackEnd ? "_minus2" : end == SessionEnd::SignOut ? "_signOut" : "_signInOver");
}

INSTANTIATE_TEST_SUITE_P(Pages, AccountChangeSweep,
                         ::testing::Combine(::testing::Range(0, int(sweepPages().size())),
                                            ::testing::Values(SessionEnd::BackEnd, SessionEnd::SignOut,
                                                              SessionEnd::SignInOver)),
                         sweepName);

// Every page of the shipped list is either swept or named as showing no
// account data: a new page must be put in one of the two.
TEST_F(AccountChangeTest, TheSweepTableKeepsInStepWithThePageList) {
    QSet<QString> swept;
    for (const SweepPage& page : sweepPages()) swept.insert(page.pageId);
    QSet<QString> without(pagesWithoutAccountData().cbegin(), pagesWithoutAccountData().cend());
    const auto listed = app::PageManager::shareInstance()->dataPageCfg().keys();
    ASSERT_FALSE(listed.isEmpty());
    for (const QString& id : listed) {
        EXPECT_TRUE(swept.contains(id) || without.contains(id)) << id.toStdString() << " is in neither table";
        EXPECT_FALSE(swept.contains(id) && without.contains(id)) << id.toStdString() << " is in both tables";
    }
    const QSet<QString> known(listed.cbegin(), listed.cend());
    for (const QString& id : swept) EXPECT_TRUE(known.contains(id)) << id.toStdString() << " is not a page";
    for (const QString& id : without) EXPECT_TRUE(known.contains(id)) << id.toStdString() << " is not a page";
}

// The demo's road: A opens a report list from the home tile; a report's
// request is answered -2 (a fault on the control port); B signs in on the
// sign-in page that opens: home, nothing of 张三.
TEST_F(AccountChangeTest, TheDemoRoadFromAReportListToAnotherAccountsHome) {
    ASSERT_TRUE(signInAs(kSweepAccountA));
    ASSERT_TRUE(walk(roadTo(QStringLiteral("S10024"))));
    fault(QStringLiteral("/report/picdetail.json"), QStringLiteral("code"),
          {{QStringLiteral("code"), QStringLiteral("-2")}, {QStringLiteral("once"), true}});
    ASSERT_TRUE(tap(QStringLiteral("肝功能")));
    ASSERT_TRUE(reachPage(QStringLiteral("S10017")));
    letItLoad();
    EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
    ASSERT_TRUE(signInOnThePage(kSweepAccountB));
    EXPECT_EQ(topPageId(), QStringLiteral("S10000"));
    EXPECT_TRUE(seesText(QStringLiteral("李四,澄川市栎园妇幼医院欢迎您！")));
    EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
}

// After a -2, the same account signing in again goes back to the page it
// came from, which loads again for it.
TEST_F(AccountChangeTest, TheSameAccountAgainGoesBackToThePageAndLoadsItAgain) {
    ASSERT_TRUE(signInAs(kSweepAccountA));
    ASSERT_TRUE(walk(roadTo(QStringLiteral("S10024"))));
    ASSERT_EQ(topPageId(), QStringLiteral("S10024"));
    const QString listPath = QStringLiteral("/report/list.json");
    const int loads = int(requests(listPath).size());
    ASSERT_TRUE(sessionEndsByTheBackEnd());
    ASSERT_TRUE(signInOnThePage(kSweepAccountA));
    EXPECT_EQ(topPageId(), QStringLiteral("S10024"));
    EXPECT_EQ(int(requests(listPath).size()), loads + 1);
    EXPECT_TRUE(seesText(QStringLiteral("肝功能")));
    // Back still retraces the steps.
    goBack();
    letItLoad();
    EXPECT_EQ(topPageId(), QStringLiteral("S300114"));
}

// A reply the former account's page asked for comes after the account
// changed: it shows nothing (the page started a new visit).
TEST_F(AccountChangeTest, AReplyOfTheFormerAccountActsNoMore) {
    ASSERT_TRUE(signInAs(kSweepAccountA));
    ASSERT_TRUE(walk({goOpen(QStringLiteral("S30004"))}));
    const QString listPath = QStringLiteral("/patient/list.json");
    fault(listPath, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 1500}, {QStringLiteral("once"), true}});
    goBack();
    open(QStringLiteral("S30004"));
    // A's list is on its way; A signs out and B signs in over the page.
    signOut();
    open(QStringLiteral("S10017"));
    ASSERT_TRUE(signInOnThePage(kSweepAccountB));
    // The delayed answer comes (or its request was dropped) meanwhile.
    letTheNetworkRun(2500);
    letItLoad();
    EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
    open(QStringLiteral("S30004"));
    ASSERT_TRUE(kit::test::waitUntil([&] {
        advance(0.05);
        return seesText(QStringLiteral("李四"));
    }, 10000));
    EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
}

// The own-profile page keeps its values between visits of one account only:
// another account whose load fails sees empty fields, and "保存" cannot
// write the former account's data into its profile.
TEST_F(AccountChangeTest, TheOwnProfileOfOneAccountIsNeverShownOrSavedForAnother) {
    ASSERT_TRUE(signInAs(QStringLiteral("13800000004")));
    open(QStringLiteral("S30008"), kSweepReload);
    letItLoad();
    ASSERT_TRUE(retype(QStringLiteral("请输入真实的姓名"), QStringLiteral("钱七")));
    ASSERT_TRUE(retype(QStringLiteral("请输入真实的身份证号"), QStringLiteral("110101199003074514")));
    if (field(QStringLiteral("请填写手机号")) && field(QStringLiteral("请填写手机号"))->isEnabled()) {
        ASSERT_TRUE(retype(QStringLiteral("请填写手机号"), QStringLiteral("13800000004")));
    }
    ASSERT_TRUE(tap(QStringLiteral("性别：")) || tap(QStringLiteral("请选择性别")));
    ASSERT_TRUE(tap(QStringLiteral("女")));
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    letItLoad();
    ASSERT_TRUE(lastToast() == QStringLiteral("修改成功")) << lastToast().toStdString();
    signOut();

    ASSERT_TRUE(signInAs(kSweepAccountB));
    const QString updatePath = QStringLiteral("/user/profile/update.json");
    const int updates = int(requests(updatePath).size());
    fault(kSweepProfilePath, QStringLiteral("status"), {{QStringLiteral("status"), 500}, {QStringLiteral("once"), true}});
    open(QStringLiteral("S30008"), kSweepReload);
    letItLoad();
    for (const QString& text : {QStringLiteral("钱七"), QStringLiteral("110101199003074514"), QStringLiteral("13800000004")})
        EXPECT_FALSE(seesText(text)) << text.toStdString();
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    letItLoad();
    EXPECT_EQ(int(requests(updatePath).size()), updates);
    EXPECT_NE(lastToast(), QStringLiteral("修改成功"));
}

// The card pages offer the last card number and name of the account signed
// in, never another account's; the account's own come back for it.
TEST_F(AccountChangeTest, TheCardPagesPrefillOnlyTheSignedInAccountsLastCard) {
    ASSERT_TRUE(signInAs(kSweepAccountA));
    ASSERT_TRUE(walk(roadTo(QStringLiteral("S10007"))));   // H0001, 张三
    ASSERT_TRUE(walk(roadTo(QStringLiteral("S40006"))));   // H0001
    EXPECT_EQ(fieldText(QStringLiteral(" 就诊卡号")), QStringLiteral("H0001"));
    signOut();
    ASSERT_TRUE(signInAs(kSweepAccountB));
    for (const QString& page : {QStringLiteral("S10007"), QStringLiteral("S40006")}) {
        open(page);
        letItLoad();
        EXPECT_TRUE(shownTextsOfA().isEmpty()) << page.toStdString() << ": " << shownTextsOfA().join(QLatin1Char('|')).toStdString();
        goBack();
        letItLoad();
    }
    // Nobody signed in: nothing of A either.
    signOut();
    open(QStringLiteral("S10007"));
    letItLoad();
    EXPECT_TRUE(shownTextsOfA().isEmpty());
    goBack();
    ASSERT_TRUE(signInAs(kSweepAccountA));
    open(QStringLiteral("S10007"));
    letItLoad();
    EXPECT_EQ(fieldText(QStringLiteral("就诊卡号")), QStringLiteral("H0001"));
    EXPECT_EQ(fieldText(QStringLiteral("姓名")), QStringLiteral("张三"));
}

// A value an older version kept for the whole device has no known owner:
// nobody is offered it.
TEST_F(AccountChangeTest, ACardKeptForTheWholeDeviceIsOfferedToNobody) {
    kit::UserDefaults::standard().setValue(QStringLiteral("cardNumber"), QStringLiteral("H0001"));
    kit::UserDefaults::standard().setValue(QStringLiteral("personName"), QStringLiteral("张三"));
    ASSERT_TRUE(signInAs(kSweepAccountB));
    EXPECT_EQ(session::CommonInfo::getCardNumber(), QString());
    EXPECT_EQ(session::CommonInfo::getPersonName(), QString());
    EXPECT_FALSE(kit::UserDefaults::standard().value(QStringLiteral("cardNumber")).isValid());
}

// The prescription page never shows the last load's patient and charge time
// over another prescription, while it loads nor after its load failed.
TEST_F(AccountChangeTest, APrescriptionNeverShowsTheLastLoadsPatientLine) {
    ASSERT_TRUE(signInAs(kSweepAccountA));
    ASSERT_TRUE(walk(roadTo(QStringLiteral("S10051"))));   // 张三's
    ASSERT_TRUE(showsAnyOf({QStringLiteral("姓名:张三")}));
    ASSERT_TRUE(showsAnyOf({QStringLiteral("收费时间:")}));
    goBack();
    letItLoad();
    const QString detail = QStringLiteral("/manager/recipe/detail.json");
    fault(detail, QStringLiteral("status"), {{QStringLiteral("status"), 500}});
    ASSERT_TRUE(walk({goFirstRow(), goReach(QStringLiteral("S10051"))}));
    EXPECT_FALSE(showsAnyOf({QStringLiteral("姓名:"), QStringLiteral("收费时间:")}));
    clearFaults();
}

// Signed out, a list the centre opens asks once: its -2 opens the sign-in
// page; backed out of it, the list shows its empty state, asks no more, and
// back reaches the centre. Signing in there loads the list.
TEST_F(AccountChangeTest, BackFromTheSignInPageLeavesTheListEmptyAndAsksNoMore) {
    struct Case {
        const char* row;        // the centre's row, or empty: the page opened directly
        QString pageId;
        QVariantMap params;
        QString path;
        QString empty;          // the empty state's text, if it has one
        bool showsA;            // A's list has rows
    };
    const QList<Case> cases = {
        {"我的预约", QStringLiteral("S30001"), {}, QStringLiteral("/order/orderinfo/list.json"), QStringLiteral("您暂无预约信息"), true},
        {"常用就诊人", QStringLiteral("S30004"), {}, QStringLiteral("/patient/list.json"), QString(), true},
        {"", QStringLiteral("S30015"), kSweepReload, QStringLiteral("/order/orderinfo/list.json"), QStringLiteral("您暂无挂号信息"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageId.toStdString());
        // The list, by the centre's row or opened directly.
        const auto openList = [&] {
            if (!*c.row) {
                open(c.pageId, c.params);
                return true;
            }
            return tap(QString::fromUtf8(c.row));
        };
        open(QStringLiteral("S10054"));
        letItLoad();
        const int before = int(requests(c.path).size());
        ASSERT_TRUE(openList());
        ASSERT_TRUE(reachPage(QStringLiteral("S10017")));
        letItLoad();
        EXPECT_EQ(int(requests(c.path).size()), before + 1);

        goBack();
        letItLoad();
        EXPECT_EQ(topPageId(), c.pageId);
        EXPECT_EQ(int(requests(c.path).size()), before + 1);
        if (!c.empty.isEmpty()) {
            EXPECT_TRUE(seesText(c.empty));
        }
        advance(2);
        letItLoad();
        EXPECT_EQ(topPageId(), c.pageId);
        goBack();
        letItLoad();
        EXPECT_EQ(topPageId(), QStringLiteral("S10054"));

        // Again, and this time A signs in on the page the list opened.
        ASSERT_TRUE(openList());
        ASSERT_TRUE(reachPage(QStringLiteral("S10017")));
        letItLoad();
        ASSERT_TRUE(signInOnThePage(kSweepAccountA));
        EXPECT_EQ(topPageId(), c.pageId);
        EXPECT_EQ(int(requests(c.path).size()), before + 3);
        if (c.showsA) {
            EXPECT_FALSE(shownTextsOfA().isEmpty());
        }
        signOut();
        letItLoad();
        goBack();
        letItLoad();
        goBack();
        letItLoad();
    }
}

} // namespace

namespace {

// B signs in over A's live session on the sign-in page an upload's -2
// opened, and B's profile does not come: B's own pages, home's tiles and a
// notice sent to A meanwhile show nothing of A. B is the account without
// real-name verification, so the tiles' gate tells whose state it read.
TEST_F(AccountChangeTest, BeforeTheNewAccountsProfileComesNothingOfTheFormerShows) {
    const QString unverified = QStringLiteral("13800000004");
    ASSERT_TRUE(signInAs(kSweepAccountA));
    const QString userA = profileUserId();
    ASSERT_FALSE(userA.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return onPushServer(userA); }, 15000));
    ASSERT_TRUE(uploadOpensTheSignInPage());
    fault(kSweepProfilePath, QStringLiteral("status"), {{QStringLiteral("status"), 500}});
    ASSERT_TRUE(signInWithoutProfile(unverified));
    sendNoticeTo(userA);
    letItLoad();
    EXPECT_EQ(topPageId(), QStringLiteral("S10000"));
    EXPECT_TRUE(seesText(home::HomePageViewController::welcomeText()));
    EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(surgeryAlertShows(alertText())) << alertText().toStdString();
    screenshot(QStringLiteral("S10000-before-the-new-profile"));

    // The report tile's gate: B's real-name state is not known, so B goes
    // through the real-name page, never the card check A's state opened.
    ASSERT_TRUE(tapTile(QStringLiteral("取报告单")));
    ASSERT_TRUE(reachPage(QStringLiteral("S30019")));
    EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
    goBack();
    letItLoad();

    const QList<QList<Step>> pages = {
        {goOpen(QStringLiteral("S30020"))},
        {goOpen(QStringLiteral("S30021"))},
        {goOpen(QStringLiteral("S30007")), goTap(QStringLiteral("意见反馈")), goReach(QStringLiteral("S30010"))},
        {goOpen(QStringLiteral("S300112"))},
    };
    for (const QList<Step>& road : pages) {
        ASSERT_TRUE(walk(road));
        SCOPED_TRACE(topPageId().toStdString());
        EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(noticeListed());
        while (topPageId() != QStringLiteral("S10000")) {
            goBack();
            letItLoad();
        }
    }
    clearFaults();
}

// The card check's last-used-card request ends the session quietly (a -2
// there signs out and opens nothing): the card check shown then, and the one
// opened again (from the report tile or the surgery notices), keeps none of
// the account's patients, neither in the chooser it opens.
TEST_F(AccountChangeTest, TheCardCheckKeepsNoPatientOfAQuietlyEndedSession) {
    const QVariantMap surgery{{QStringLiteral("fromPageName"), QStringLiteral("手术消息")},
                              {QStringLiteral("nextPageId"), QStringLiteral("S300112")}};
    const QString lastCard = QStringLiteral("/card/getlastusedcard.json");
    for (const bool fromTheTile : {true, false}) {
        SCOPED_TRACE(fromTheTile ? "from the report tile" : "from the surgery notices");
        ASSERT_TRUE(signInAs(kSweepAccountA));
        ASSERT_TRUE(walk(roadTo(QStringLiteral("S300111"))));
        ASSERT_TRUE(showsAnyOf({QStringLiteral("张三")}));
        goBack();
        letItLoad();
        fault(lastCard, QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("-2")}, {QStringLiteral("once"), true}});
        const int asked = int(requests(lastCard).size());
        if (fromTheTile) ASSERT_TRUE(walk(roadTo(QStringLiteral("S300111"))));
        else ASSERT_TRUE(walk({goOpen(QStringLiteral("S300111"), surgery)}));
        ASSERT_TRUE(waitForAnswer(lastCard, asked + 1));
        letItLoad();
        ASSERT_FALSE(session::UserCenter::shareCenter().isLogined());
        EXPECT_EQ(topPageId(), QStringLiteral("S300111"));
        EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
        if (fromTheTile) screenshot(QStringLiteral("S300111-after-a-quiet-sign-out"));
        // The patient chooser ("就诊人"): no patient of A (it asks, and is refused).
        auto* check = screenAs<VerifyNameAndCarNoViewController>();
        ASSERT_TRUE(check && kit::test::tap(check->selectButton()));
        letItLoad();
        EXPECT_NE(topPageId(), QStringLiteral("S300111"));
        EXPECT_TRUE(shownTextsOfA().isEmpty()) << topPageId().toStdString() << ": "
                                               << shownTextsOfA().join(QLatin1Char('|')).toStdString();
        // Back to the card check: still nothing of A.
        while (topPageId() != QStringLiteral("S300111") && topPageId() != QStringLiteral("S10000")) {
            goBack();
            letItLoad();
        }
        EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
        while (topPageId() != QStringLiteral("S10000")) {
            goBack();
            letItLoad();
        }
    }
}

// A reply the former account's page asked for, still on its way when the
// session ends with the page left on top (nobody else signs in, so no stack
// goes back to its root): the page's new visit takes nothing of it.
TEST_F(AccountChangeTest, AReplyOnItsWayWhenTheSessionEndsFillsNothing) {
    ASSERT_TRUE(signInAs(kSweepAccountA));
    ASSERT_TRUE(walk({goOpen(QStringLiteral("S30004"))}));
    ASSERT_TRUE(showsAnyOf({QStringLiteral("王芳")}));
    goBack();
    letItLoad();
    const QString listPath = QStringLiteral("/patient/list.json");
    const int before = int(requests(listPath).size());
    fault(listPath, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 1500}, {QStringLiteral("once"), true}});
    open(QStringLiteral("S30004"));
    ASSERT_TRUE(waitUntil([&] { return int(requests(listPath).size()) == before + 1; }, 5000));
    signOut();
    // The delayed answer (A's six patients) comes meanwhile.
    ASSERT_TRUE(waitForAnswer(listPath, before + 1));
    letItLoad();
    EXPECT_EQ(topPageId(), QStringLiteral("S30004"));
    EXPECT_TRUE(shownTextsOfA().isEmpty()) << shownTextsOfA().join(QLatin1Char('|')).toStdString();
}

} // namespace
