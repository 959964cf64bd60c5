/*
 * Fills in what the shared doctor list leaves to the appointment flow: the first page's query, the
 * slot mark on a cell and the page a tap opens. All three hang on the doctorListType parameter.
 * The query step stores the answer in m_showOverplus for the cells to read, while a tap evaluates
 * the parameter again. The feature header is built from two replies: the department data creates
 * the view, and the picture data then fills it and decides whether its button shows.
 */
#include "SubscribeDoctorListViewController.h"

#include "DoctorInfoCell.h"
#include "HeadView.h"

#include "home/DeptPic.h"
#include "home/DeptPicTask.h"
#include "home/FeatureDept.h"
#include "home/FeatureDeptTask.h"
#include "net/List.h"
#include "ui/MixProgressHUD.h"
#include "util/StrUtils.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

SubscribeDoctorListViewController::SubscribeDoctorListViewController()
    : DoctorListViewControllerBase(DoctorPager::Kind::Appointment) {}

SubscribeDoctorListViewController::~SubscribeDoctorListViewController() = default;

// Booking needs the text "2"; a missing value, or one that is not text, counts as browsing.
bool SubscribeDoctorListViewController::isBooking() const {
    const QVariant type = parameters().value(QStringLiteral("doctorListType"));
    return kit::isText(type) && type.toString() == QStringLiteral("2");
}

// The table may be absent at this point, hence the check. Dropping m_featureDept also makes
// featureDetailButtonClick do nothing until a department is set again.
void SubscribeDoctorListViewController::didClear() {
    m_featureDept.reset();
    if (tableView()) tableView()->setTableHeaderView(nullptr);
}

QVariantMap SubscribeDoctorListViewController::firstPageQuery() {
    // The flag is fixed together with the query, so the marks drawn later match the data that was
    // asked for, and browsing sends no "haoyuan".
    m_showOverplus = isBooking();
    QVariantMap query{{QStringLiteral("department"), parameters().value(QStringLiteral("deptId"))}};
    if (m_showOverplus) query.insert(QStringLiteral("haoyuan"), 8);
    return query;
}

// Both branches set the hidden state, so a cell never keeps the state of an earlier use. A null
// doctor is marked as having no slots left.
void SubscribeDoctorListViewController::setMark(DoctorInfoCell* cell, const doctors::DoctorPtr& doctor) {
    if (m_showOverplus) {
        cell->setOverplus(doctor && doctor->hasSlotsLeft());
        cell->setOverplusHidden(false);
    } else {
        cell->setOverplusHidden(true);
    }
}

QString SubscribeDoctorListViewController::pageForTappedDoctor(const doctors::DoctorPtr& doctor, QVariantMap& params) {
    params.insert(QStringLiteral("type"), 0);
    // Needs a non-null doctor. The expert team is tested before the booking mode, so a booking tap
    // on such a doctor opens S30030, and only one without a team gets S10016.
    if (doctor->hasExpertTeam()) {
        params.insert(QStringLiteral("expertId"), doctor->ID);
        return QStringLiteral("S30030");
    }
    return isBooking() ? QStringLiteral("S10016") : QStringLiteral("S10047");
}

// The featured-department header. Nothing calls loadHeadView, so the list
// is shown without it.

void SubscribeDoctorListViewController::loadHeadView() {
    if (!m_featureDeptTask) m_featureDeptTask = std::make_unique<FeatureDeptTask>();
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    m_featureDeptTask->startTaskWithParams(
        {{QStringLiteral("hospDeptId"), parameters().value(QStringLiteral("deptId"))}},
        visit().guard([this](const net::ResultPtr&, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            if (const auto dept = kit::unwrap<FeatureDept>(data)) reloadDataFeature(dept);
        }));
}

void SubscribeDoctorListViewController::reloadDataFeature(const std::shared_ptr<FeatureDept>& dept) {
    if (tableView()) tableView()->scrollToTop(false);
    // Must be set before createHeadView, which returns at once without it. A flag other than 0 or
    // 1 leaves m_isFeature as it was, and the first page is asked for again in each case.
    m_featureDept = dept;
    if (dept->featureFlag == 0) {
        m_isFeature = true;
        createDeptPic();
        createHeadView();
    } else if (dept->featureFlag == 1) {
        m_isFeature = false;
    }
    if (tableView()) tableView()->reloadData();
    pager().requestFirstPage(firstPageQuery());
}

void SubscribeDoctorListViewController::createDeptPic() {
    if (!m_deptPicTask) m_deptPicTask = std::make_unique<DeptPicTask>();
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    m_deptPicTask->startTaskWithParams(
        {{QStringLiteral("hospDeptId"), parameters().value(QStringLiteral("deptId"))}},
        visit().guard([this](const net::ResultPtr&, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            const auto list = kit::unwrap<net::List>(data);
            if (!list) return;
            // value(0) gives an invalid variant for an empty list, so a reply without pictures
            // takes the branch that hides the button.
            m_deptPic = kit::unwrap<DeptPic>(list->items.toList().value(0));
            if (!m_headView) return;
            if (m_deptPic) {
                m_headView->detailButton->setHidden(false);
                m_headView->picImageView->setImageUrl(kit::stringValue(m_deptPic->pictureUrl));
                if (tableView()) tableView()->reloadData();
            } else {
                m_headView->detailButton->setHidden(true);
            }
        }));
}

void SubscribeDoctorListViewController::createHeadView() {
    if (!tableView() || !m_featureDept) return;
    const double width = tableView()->frame().width();
    // The container is 111 high for a head view of 100, which leaves a strip of 11 below it before
    // the first row.
    auto* container = new kit::View(QRectF(0, 0, width, 100 + 11));
    m_headView = new HeadView(QRectF(0, 0, width, 100), container);
    m_headView->setCornerRadius(5);
    m_headView->titleLabel->setText(
        QStringLiteral("特色科室:%1介绍").arg(kit::stringValue(m_featureDept->stdDeptName)));
    // Markup and line breaks go before the cuts, so these count text alone. Of 35 characters, the
    // first label gets the first 20, the second the next 10 with "..." after them, and the last 5
    // are not shown.
    QString intro = util::StrUtils::filterHTML(kit::stringValue(m_featureDept->hospDeptIntroduction));
    intro.remove(QLatin1Char('\n'));
    m_headView->bodyLabel->setText(intro.left(20));
    m_headView->bodyLabelSL->setText(QStringLiteral("%1...").arg(intro.mid(20, 10)));
    m_headView->detailButton->addAction(kit::ControlEvent::TouchUpInside,
                                        lifetime().guard([this] { featureDetailButtonClick(); }));
    tableView()->setTableHeaderView(container);
}

void SubscribeDoctorListViewController::featureDetailButtonClick() {
    // Both records are needed: the picture address comes from one, the other three values from the
    // other.
    if (!m_deptPic || !m_featureDept) return;
    gotoPage(
        QStringLiteral("S30050"),
        {{QStringLiteral("hospDeptIntroduction"), m_featureDept->hospDeptIntroduction},
         {QStringLiteral("hospDeptId"), m_featureDept->hospDeptId},
         {QStringLiteral("hospDeptName"), m_featureDept->hospDeptName},
         {QStringLiteral("pictureUrl"), m_deptPic->pictureUrl}});
}
