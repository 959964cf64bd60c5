#include "DenghoDoctorListViewController.h"

#include "DoctorInfoCell.h"

DenghoDoctorListViewController::DenghoDoctorListViewController()
    : DoctorListViewControllerBase(DoctorPager::Kind::SameDay) {}

QVariantMap DenghoDoctorListViewController::firstPageQuery() {
    return {{QStringLiteral("departmentId"), parameters().value(QStringLiteral("deptId"))}};
}

void DenghoDoctorListViewController::setMark(DoctorInfoCell* cell, const doctors::DoctorPtr&) {
    cell->setOverplusHidden(false);
}

QString DenghoDoctorListViewController::pageForTappedDoctor(const doctors::DoctorPtr&, QVariantMap&) {
    return QStringLiteral("S10047");
}
