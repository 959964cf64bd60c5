#pragma once
// The doctor page, where a booking starts: a header with the doctor's photo,
// name and titles, two top segments ("医生简介" and "预约挂号"/"当日挂号"),
// and a table. The booking segment shows the strip of the doctor's
// departments, the schedules of the chosen one and the booking rules; the
// introduction segment the hospital, speciality and introduction cards.
//
// Two variants behave alike in requests, strip, campus header and booking,
// and differ in the table's layout and a few answers: the appointment
// variant (three sections) and the same-day variant (four sections, the
// introduction rendered as rich text).
//
// The "hospital" request header: a department segment of another campus
// switches both main clients to that campus; the selected campus's code is
// put back whenever the page leaves its stack (back button, gesture,
// pop-to, another stack shown in its place), while going on to sign-in,
// real-name authentication or the booking screens keeps the switch.

#include "CustomSegmentControl.h"
#include "models/Doctor.h"
#include "DoctorProfileView.h"
#include "models/Schedule.h"

#include "app/PMViewController.h"
#include "home/DepartmentInfo.h"
#include "home/Hospital.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableView.h"

#include <QLabel>
#include <QPointer>
#include <memory>

class DoctorInfoTask;
class ScheduleListTask;



class DoctorInfoViewControllerBase : public app::PMViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate {
    Q_OBJECT
public:
    enum class Variant { Appointment, SameDay };

    explicit DoctorInfoViewControllerBase(Variant variant);
    ~DoctorInfoViewControllerBase() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void visitDidEnd() override;
    void resetForNewVisit() override;

    // The texts of the page.
    static QString weekFromDateString(const QString& date);
    static QString filterHTML(const QString& text);
    // The same-day introduction as shown: tags removed, "暂无" when nothing
    // is left, escaped, breaks and blanks kept, in the styled div.
    static QString introductionHtml(const QString& introduction);
    // The answer to a tap on a schedule that cannot be booked; empty when the
    // tap does nothing.
    QString statusAnswer(int status) const;

    // State, read by the tests and the expert pages.
    Variant variant() const { return m_variant; }
    doctors::DoctorPtr doctor() const { return m_doctor; }
    const QList<doctors::SchedulePtr>& scheduleList() const { return m_scheduleList; }
    kit::SegmentedControl* segmBtn() const { return m_segmBtn; }
    CustomSegmentControl* segabcBtn() const { return m_segabcBtn; }
    kit::ScrollView* deptStrip() const { return m_deptStrip; }
    kit::TableView* tableView() const { return m_tableView; }
    DoctorProfileView* profileView() const { return m_uiTop; }
    QLabel* introductionLabel() const { return m_introLabel; }
    QString subRuleText() const { return m_subRuleText; }
    QList<kit::TextRun> subRuleRuns() const { return m_subRuleRuns; }
    bool rulesOpen() const { return m_status; }
    bool isLoadingSchedules() const { return m_loadingSchedules; }
    QString selectBranchHospitalId() const { return m_selectBranchHospitalId; }
    int scheduleSection() const { return m_variant == Variant::Appointment ? 1 : 2; }
    int rulesSection() const { return m_variant == Variant::Appointment ? 2 : 3; }
    bool onBookingSegment() const;
    // The confirm screen a bookable schedule leads to: the same-day confirm
    // in the same-day flow ("curOrderType" 2), the appointment confirm
    // otherwise.
    QString confirmPageId() const;

    // Actions (also driven by the tests as a finger would).
    void segmentedControlDeptDelegate(int position);
    virtual void segmentedControlDelegate(int index);
    void orderDisplay();
    kit::ImageView* stripDivider() const { return m_stripDivider; }
    void gotoBackButton();

    // Table.
    int numberOfSections(kit::TableView*) override;
    int numberOfRows(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForHeader(kit::TableView*, int section) override;
    double heightForFooter(kit::TableView*, int section) override;
    QWidget* viewForHeader(kit::TableView*, int section) override;
    QWidget* viewForFooter(kit::TableView*, int section) override;
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;

protected:
    // Brings the rules row into view after it opened or closed (without
    // animation; the bottom when open or on the same-day page, else the top).
    virtual void scrollToRules(const kit::IndexPath& rules, bool open);

    // Where the table goes (the expert pages put it in a scroll area) and
    // the table's frame there.
    virtual QWidget* tableHost();
    virtual QRectF tableFrame() const;
    // After a successful doctor request, once the doctor is shown.
    virtual void doctorShown() {}
    // After the top segment was chosen (by code or by a tap).
    virtual void topSegmentShown(int index) { (void)index; }
    // Whether the page scrolls its table to the top on every appearance.
    virtual bool scrollsToTopOnAppear() const { return true; }
    // Whether the page switches and restores the "hospital" header.
    virtual bool switchesCampus() const { return true; }
    // The strip: titles and, where they come from the doctor's department
    // list, no ids (the default); the expert same-day page gives its own.
    virtual QStringList stripTitles() const;
    // The department id sent for the selected position, or nothing when the
    // position has no department (answered "非法点击按钮！").
    virtual std::optional<QString> departmentIdAt(int position) const;
    // Preselection; returns the chosen position or -1.
    virtual int preselect(const QStringList& titles);

    void reloadData(const doctors::DoctorPtr& doctor);
    void loadDoctorInfo();
    void loadHospitalInfo();
    void loadDepartmentInfo(const QString& deptId);
    void loadScheduleList();
    void loadSubRule();
    void buildStrip(const QStringList& titles, int selected);
    int selectedPosition() const;
    int stripTag() const;
    // Adds schedules to those shown and shows them.
    void appendSchedules(const QList<doctors::SchedulePtr>& schedules);
    void restoreCampusHeader();
    static void setHospitalHeader(const QString& flag);
    QString param(const char* key) const;
    bool isSameDayFlow() const;

    kit::View* header() const { return m_headerArea; }

private:
    void pickSchedule(int row);
    void configureCard(class DoctorInfoCardCell* cell, const kit::IndexPath& ip);
    double cardHeight(const kit::IndexPath& ip);
    double introductionHeight();
    bool leftItsStack() const;

    Variant m_variant;
    doctors::DoctorPtr m_doctor;
    home::HospitalPtr m_hospital;
    DepartmentInfoPtr m_departmentInfo;
    QList<doctors::SchedulePtr> m_scheduleList;
    QPointer<kit::View> m_headerArea;
    QPointer<kit::SegmentedControl> m_segmBtn;
    QPointer<CustomSegmentControl> m_segabcBtn;
    QPointer<kit::ScrollView> m_deptStrip;
    QPointer<kit::ImageView> m_stripDivider;
    QPointer<kit::TableView> m_tableView;
    QPointer<DoctorProfileView> m_uiTop;
    QPointer<kit::Button> m_backButton;
    QPointer<QLabel> m_introLabel;
    QString m_introHtml;
    QString m_selectBranchHospitalId;
    QString m_subRuleText;
    QList<kit::TextRun> m_subRuleRuns;
    QString m_orderAction;
    bool m_status = false;
    bool m_loadingSchedules = true;
    int m_scheduleGeneration = 0;
    bool m_opening = false;   // a page is being opened from a tap
    // The switched campus kept while pages above this one show; the end of
    // the visit (also leaving the stack from above, a pop past this page)
    // restores it.
    bool m_campusKept = false;
    std::unique_ptr<DoctorInfoTask> m_docInfoTask;
    std::unique_ptr<ScheduleListTask> m_scheduleTask;
    bool m_reloadOnReturn = false;   // a request met a run-out session
};

class SubscribeDoctorInfoViewController : public DoctorInfoViewControllerBase {
    Q_OBJECT
public:
    SubscribeDoctorInfoViewController() : DoctorInfoViewControllerBase(Variant::Appointment) {}
};

class DenghoDoctorInfoViewController : public DoctorInfoViewControllerBase {
    Q_OBJECT
public:
    DenghoDoctorInfoViewController() : DoctorInfoViewControllerBase(Variant::SameDay) {}
};
