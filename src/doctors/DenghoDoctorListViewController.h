#pragma once
// The doctor list of the same-day registration flow (S10031): the doctors
// of the chosen department, ten a page; a tap opens the same-day doctor page
// S10047. Every row shows its slot mark, following the doctor's slot state for
// the day.

#include "DoctorListViewControllerBase.h"

class DenghoDoctorListViewController : public DoctorListViewControllerBase {
    Q_OBJECT
public:
    DenghoDoctorListViewController();

protected:
    QVariantMap firstPageQuery() override;
    QString countFormat() const override { return QStringLiteral("  共有医生%1名"); }
    void setMark(DoctorInfoCell* cell, const doctors::DoctorPtr& doctor) override;
    QString pageForTappedDoctor(const doctors::DoctorPtr& doctor, QVariantMap& params) override;
};
