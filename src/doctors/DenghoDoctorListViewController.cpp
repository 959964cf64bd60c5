#include "DenghoDoctorListViewController.h"

#include "DoctorInfoCell.h"

DenghoDoctorListViewController::DenghoDoctorListViewController()
    : DoctorListViewControllerBase(DoctorPager::Kind::SameDay) {}

QVariantMap DenghoDoctorListViewController::firstPageQuery() {
    return {{QStringLiteral("departmentId"), parameters().value(QStringLiteral("deptId"))}};
}

// The mark follows the doctor's slot state for the day (4: slots left
// today), so a reused row never shows another doctor's state.
void DenghoDoctorListViewController::setMark(DoctorInfoCell* cell, const doctors::DoctorPtr& doctor) {
    cell->setOverplus(doctor && kit::intValue(doctor->doctorHaoyuanStatusForDay) == 4);
    cell->setOverplusHidden(false);
}

QString DenghoDoctorListViewController::pageForTappedDoctor(const doctors::DoctorPtr&, QVariantMap&) {
    return QStringLiteral("S10047");
}
