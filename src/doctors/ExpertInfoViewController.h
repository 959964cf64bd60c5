#pragma once
// The expert doctor pages: the doctor page of its order kind with the
// extra-slot panel above the table, both in a scroll area under the header.
// The panel shows while the booking segment is selected; "申请加号" asks for
// the application address and opens S30031 with {url, teamId, expertId}.
//
// ExpertInfoViewController (appointments, S30030) builds its strip as the
// appointment doctor page does, campus header included. The same-day
// variant takes its strip from the doctor's "departmentName" and
// "departmentId" texts (split at ","), never touches the "hospital" header
// and answers a position without an id with "非法点击按钮！".

#include "DoctorInfoViewControllerBase.h"
#include "JiaHaoView.h"

class JiaHaoTask;

class ExpertInfoViewController : public DoctorInfoViewControllerBase {
    Q_OBJECT
public:
    ExpertInfoViewController();
    ~ExpertInfoViewController() override;

    void viewDidDisappear(bool animated) override;
    void segmentedControlDelegate(int index) override;

    JiaHaoView* jiahaoView() const { return m_jiahaoView; }
    kit::ScrollView* scrollView() const { return m_scrollView; }
    void jiahaoClick();

    // "loadScheduleDeptList": schedules of the "expertId" parameter, added to
    // those shown. No path of the page calls it.
    void loadScheduleDeptList();

protected:
    explicit ExpertInfoViewController(Variant variant);
    QWidget* tableHost() override;
    QRectF tableFrame() const override;
    void doctorShown() override;
    void topSegmentShown(int index) override;
    bool scrollsToTopOnAppear() const override { return false; }
    // Whether any address of two characters or more is needed to open S30031.
    virtual bool needsLongAddress() const { return true; }
    double contentPadding() const { return variant() == Variant::SameDay ? 10 : 5; }

private:
    void placeTable(bool belowPanelGap);

    QPointer<kit::ScrollView> m_scrollView;
    QPointer<JiaHaoView> m_jiahaoView;
    std::unique_ptr<JiaHaoTask> m_jiahaoTask;
    std::unique_ptr<ScheduleListTask> m_deptScheduleTask;
};

class ExpertInfoDenghoViewController : public ExpertInfoViewController {
    Q_OBJECT
public:
    ExpertInfoDenghoViewController();

protected:
    bool switchesCampus() const override { return false; }
    // Animated: the row's bottom when the rules open, its top when they close.
    void scrollToRules(const kit::IndexPath& rules, bool open) override;
    bool needsLongAddress() const override { return false; }
    QStringList stripTitles() const override;
    std::optional<QString> departmentIdAt(int position) const override;
    int preselect(const QStringList& titles) override;

private:
    QStringList stripIds() const;
};
