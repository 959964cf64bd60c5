#pragma once
// The doctor list of the appointment flow and of browsing (S10011). Opened
// for booking (doctorListType "2") it asks for slot data and marks each
// doctor with or without slots left. A tap opens the expert-team page S30030
// for a doctor with an expert team, else S10016 (booking) or S10047.
//
// The featured-department header (loadHeadView) is kept ready but nothing
// starts it, so the list shows no header.

#include "DoctorListViewControllerBase.h"
#include "HeadView.h"

#include <memory>

class FeatureDeptTask;
class DeptPicTask;
class FeatureDept;
class DeptPic;

class SubscribeDoctorListViewController : public DoctorListViewControllerBase {
    Q_OBJECT
public:
    SubscribeDoctorListViewController();
    ~SubscribeDoctorListViewController() override;

    bool showOverplus() const { return m_showOverplus; }
    HeadView* headView() const { return m_headView; }

    void loadHeadView();

protected:
    QVariantMap firstPageQuery() override;
    QString countFormat() const override { return QStringLiteral("共有医生%1名"); }
    void setMark(DoctorInfoCell* cell, const doctors::DoctorPtr& doctor) override;
    QString pageForTappedDoctor(const doctors::DoctorPtr& doctor, QVariantMap& params) override;
    void didClear() override;

private:
    bool isBooking() const;
    void reloadDataFeature(const std::shared_ptr<FeatureDept>& dept);
    void createDeptPic();
    void createHeadView();
    void featureDetailButtonClick();

    bool m_showOverplus = false;
    std::unique_ptr<FeatureDeptTask> m_featureDeptTask;
    std::unique_ptr<DeptPicTask> m_deptPicTask;
    std::shared_ptr<FeatureDept> m_featureDept;
    std::shared_ptr<DeptPic> m_deptPic;
    bool m_isFeature = false;
    QPointer<HeadView> m_headView;
};
