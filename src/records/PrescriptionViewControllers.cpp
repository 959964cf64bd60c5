/*
 * Shows one patient's prescriptions as a list of charge dates and, after a tap, the drugs of the
 * chosen one. The patient and the prescription travel as wrapped objects in the page parameters:
 * the list takes "contact" on a push, adds "prescription" and opens the detail, which loads the
 * drugs by the prescription's ID. Each page keeps one task for its loads and closes the progress
 * display before it looks at the reply. The list finds its items by section, the detail by row,
 * and the detail also sizes its table to the drugs it shows.
 */
#include "PrescriptionViewControllers.h"

#include "RecordPages.h"

#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "util/StringUtils.h"

#include "kit/foundation/Value.h"
#include "kit/ui/TextMeasurer.h"

#include <algorithm>

namespace records {

namespace {

// The failure of a prescription load: the message, else the fixed text;
// nothing for a cancelled request.
void showLoadFailure(const app::PMViewController& screen, const net::ResultPtr& result) {
    if (isCancelled(result)) return;
    const QString message = messageOf(result);
    screen.showErrorLater(message.isEmpty() ? PrescriptionListViewController::failureText() : message);
}
} // namespace

// ---- cells ----

DoctorSelectionCell::DoctorSelectionCell(const QString& reuseIdentifier)
    : kit::TableViewCell(Style::Value1, reuseIdentifier) {
    textLabel()->setFont(kit::systemFont(15));
    textLabel()->setTextColor(QColor(71, 71, 71));
    detailTextLabel()->setFont(kit::systemFont(13));
    setSelectionStyle(SelectionStyle::Gray);
    setAccessoryType(AccessoryType::DisclosureIndicator);
    setBackgroundColor(Qt::white);
    setCornerRadius(4);
    setBorderWidth(1);
    setBorderColor(QColor(201, 201, 201));
    // The selected background repeats the cell's radius and border, so the outline stays when the
    // row is pressed. Its height of 46 matches the row height the list page sets.
    auto* selected = new kit::View(QRectF(0, 0, 300, 46));
    selected->setBackgroundColor(QColor(207, 222, 239));
    selected->setCornerRadius(4);
    selected->setBorderWidth(1);
    selected->setBorderColor(QColor(201, 201, 201));
    setSelectedBackgroundView(selected);
}

DrugInfoCell::DrugInfoCell(const QString& reuseIdentifier) : kit::TableViewCell(Style::Value1, reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::white);
    // The built-in labels are hidden because this cell places two labels of its own: a wrapping
    // name on the left and the amount on the right.
    textLabel()->setHidden(true);
    detailTextLabel()->setHidden(true);
    auto make = [this] {
        auto* label = new kit::Label(contentView());
        label->setFont(kit::systemFont(15));
        label->setNumberOfLines(0);
        label->setLineBreakMode(kit::LineBreakMode::WordWrap);
        label->setTextColor(QColor(51, 51, 51));
        return label;
    };
    m_name = make();
    m_num = make();
    m_num->setTextAlignment(Qt::AlignRight | Qt::AlignTop);
    m_line = new kit::View(contentView());
    m_line->setBackgroundColor(QColor(229, 229, 229));
}

// A null drug blanks both labels, so a reused cell keeps no old text. An amount of 2 with the unit
// 盒 reads "x2盒". The layout is run directly because new text can need other label heights even
// when the cell's frame does not change.
void DrugInfoCell::setDrug(const DrugItemPtr& drug, bool last) {
    m_name->setText(drug ? drug->drugName : QString());
    m_num->setText(drug ? QStringLiteral("x%1%2").arg(drug->drugNum, drug->drugUnit) : QString());
    m_line->setHidden(last);
    layoutSubviews();
}

// Gives a row's height without needing a cell, so its numbers must match layoutSubviews: the same
// column share, font size and cap of 100, plus 5 above and 5 below. At a table width of 300 the
// name column is (300 - 20) * 3 / 5 = 168; a name 36 high gives a row of 46, one 140 high gives
// 110. Only the name is measured, the amount does not count.
double DrugInfoCell::heightFor(const QString& drugName, double tableWidth) {
    const double width = (tableWidth - 20) * 3 / 5;
    const double text = kit::TextMeasurer::shared().boundingSize(drugName, kit::systemFont(15), width, 0).height();
    return std::min(text, 100.0) + 10;
}

void DrugInfoCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const QSizeF size = frame().size();
    // The width inside the margins of 10 is split three to two. At 300 the name takes 168, the
    // amount starts at 178 and gets the remaining 112.
    const double nameWidth = (size.width() - 20) * 3 / 5;
    const double nameHeight = std::min(m_name->sizeThatFits(QSizeF(nameWidth, 1000)).height(), 100.0);
    m_name->setFrame(QRectF(10, 5, nameWidth, nameHeight));
    const double numX = 10 + nameWidth;
    // Before the cell has a real width the subtraction goes negative: at width 0 it gives -8,
    // which is held at 0.
    const double numWidth = std::max(0.0, size.width() - 10 - numX);
    const double numHeight = std::min(m_num->sizeThatFits(QSizeF(numWidth, 1000)).height(), 100.0);
    m_num->setFrame(QRectF(numX, 5, numWidth, numHeight));
    // The dividing line lies on the cell's last pixel row, inside its frame, so it adds nothing to
    // the height from heightFor.
    m_line->setFrame(QRectF(10, size.height() - 1, size.width() - 20, 1));
}

// ---- the list ----

PrescriptionListViewController::PrescriptionListViewController() = default;
PrescriptionListViewController::~PrescriptionListViewController() = default;

void PrescriptionListViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(pageBackground());
    const double y = ui::theme::kTopBarHeight;
    const QSizeF size = view()->frame().size();
    // The table keeps 10 free at both sides and at the bottom, which is why y + 10 is taken from
    // the height.
    m_tableView = new kit::TableView(QRectF(10, y, size.width() - 20, size.height() - (y + 10)),
                                     kit::TableView::Style::Plain, view());
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(pageBackground());
    m_tableView->setRowHeight(46);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->registerCell(cellIdentifier(), [] { return new DoctorSelectionCell(cellIdentifier()); });
}

// Another patient's prescriptions never show on a new opening.
void PrescriptionListViewController::resetForNewVisit() {
    // Dropping the contact as well as the rows means loadPrescriptionList has nothing to ask for
    // until a push brings the next one.
    m_contact.reset();
    clearData();
}

void PrescriptionListViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Back from a prescription: the list as it was.
    if (!isPush()) return;
    // Without a contact in the parameters nothing is loaded, and the title and rows stay as they
    // are.
    const auto contact = kit::unwrap<session::Contact>(parameters().value(QStringLiteral("contact")));
    if (!contact) return;
    m_contact = contact;
    setTitle(kit::stringValue(contact->name));
    loadPrescriptionList();
}

void PrescriptionListViewController::clearData() {
    m_list.clear();
    // The table may not exist yet, since a reset can come before viewDidLoad.
    if (m_tableView) m_tableView->reloadData();
}

// A contact without a usable ID ends here, before the list is cleared. Past this check the old
// rows go at once, so a load that fails leaves an empty list and not the previous one.
void PrescriptionListViewController::loadPrescriptionList() {
    if (!m_contact || !net::isPresent(m_contact->ID) || kit::stringValue(m_contact->ID).isEmpty()) return;
    clearData();
    ui::MixProgressHUD::show(QString());
    if (!m_task) m_task = std::make_unique<PrescriptionListTask>();
    m_task->startTaskWithParams(
        {{QStringLiteral("patientId"), kit::stringValue(m_contact->ID)}},
        busyUntilReply(m_tableView, forSession([this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            // Three outcomes are told apart: a good result with data fills the list, a good result
            // without data gets the fixed text, and a failed result goes to showLoadFailure, which
            // prefers the reply's own message and stays silent on a cancelled request.
            if (net::TaskBase::codeAndFlagZero(result) && data.isValid()) {
                m_list = prescriptionsOf(data);
                m_tableView->reloadData();
                return;
            }
            if (net::TaskBase::codeAndFlagZero(result)) {
                // A reply that is no JSON object: no list, and a failure.
                showErrorLater(failureText());
                return;
            }
            showLoadFailure(*this, result);
        })));
}

// Each prescription is a section of its own, so the section header serves as the space between two
// rows.
QWidget* PrescriptionListViewController::viewForHeader(kit::TableView*, int) { return makeGap(pageBackground()); }

kit::TableViewCell* PrescriptionListViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = table->dequeueReusableCell(cellIdentifier());
    // A section out of range yields a null item, and the empty text then also wipes what a reused
    // cell showed before.
    const PrescriptionListItemPtr item = m_list.value(ip.section);
    cell->textLabel()->setText(item ? item->feeDate : QString());
    return cell;
}

void PrescriptionListViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    if (ip.section < 0 || ip.section >= m_list.size()) return;
    // When the page has no parameters the contact is put into them, so that the detail finds both
    // objects it needs.
    if (parameters().isEmpty()) setParameters({{QStringLiteral("contact"), kit::wrap(m_contact)}});
    // A copy is extended, which keeps the chosen prescription out of this page's own parameters.
    QVariantMap params = parameters();
    params.insert(QStringLiteral("prescription"), kit::wrap(m_list.at(ip.section)));
    gotoPage(QStringLiteral("S10051"), params);
}

// ---- the detail ----

PrescriptionInfoViewController::PrescriptionInfoViewController() = default;
PrescriptionInfoViewController::~PrescriptionInfoViewController() = default;

void PrescriptionInfoViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("处方详情"));
    view()->setBackgroundColor(pageBackground());
    const QSizeF size = view()->frame().size();
    // The page height is kept because reloadData later needs it to work out how far the table may
    // grow.
    m_originY = ui::theme::kTopBarHeight;
    m_pageHeight = size.height();
    m_prescriptionInfo = new kit::View(QRectF(0, m_originY, size.width(), 75), view());
    m_prescriptionInfo->setBackgroundColor(QColor(201, 231, 229));
    auto line = [this](double y) {
        auto* label = new kit::Label(QRectF(10, y, m_prescriptionInfo->frame().width() - 20, 25), m_prescriptionInfo);
        label->setFont(kit::systemFont(15));
        label->setTextColor(QColor(99, 98, 96));
        return label;
    };
    // The two lines take 10 to 35 and 40 to 65 of the band's 75, which leaves 10 free below them.
    m_patientInfo = line(10);
    m_doctorInfo = line(40);
    // The table starts 10 below the band with no height, so nothing of its border box shows before
    // reloadData has drugs to size it by.
    m_tableView = new kit::TableView(QRectF(10, m_originY + 75 + 10, size.width() - 20, 0), kit::TableView::Style::Plain,
                                     view());
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(pageBackground());
    m_tableView->setCornerRadius(4);
    m_tableView->setBorderWidth(1);
    m_tableView->setBorderColor(QColor(226, 228, 229));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->registerCell(cellIdentifier(), [] { return new DrugInfoCell(cellIdentifier()); });
}

// Loads on each appearance, not only on a push, because viewDidDisappear drops the contact, the
// item and the drugs. If either object is missing from the parameters no request is made.
void PrescriptionInfoViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    const QVariantMap& params = parameters();
    const auto contact = kit::unwrap<session::Contact>(params.value(QStringLiteral("contact")));
    if (!contact) return;
    m_contact = contact;
    const auto item = kit::unwrap<PrescriptionListItem>(params.value(QStringLiteral("prescription")));
    if (!item) return;
    m_item = item;
    loadPrescriptionInfo();
}

void PrescriptionInfoViewController::viewDidDisappear(bool animated) {
    app::PMViewController::viewDidDisappear(animated);
    // The two lines stay while the page is only covered (a drug's page over
    // it); each new visit starts without them (resetForNewVisit).
    const QString patient = m_patientInfo->text();
    const QString doctor = m_doctorInfo->text();
    // With both objects gone, reloadData skips the two lines; given no drugs, it shrinks the table
    // to height 0 and stops there.
    m_contact.reset();
    m_item.reset();
    reloadData({});
    m_patientInfo->setText(patient);
    m_doctorInfo->setText(doctor);
}

void PrescriptionInfoViewController::resetForNewVisit() {
    // The last load's patient and charge time never show above another
    // prescription while it loads, nor after its load failed.
    m_patientInfo->setText(QString());
    m_doctorInfo->setText(QString());
}

void PrescriptionInfoViewController::loadPrescriptionInfo() {
    // The string form of the ID serves only this check; the request below sends the ID in the type
    // it arrived in.
    if (!m_item || !net::isPresent(m_item->ID) || kit::stringValue(m_item->ID).isEmpty()) return;
    ui::MixProgressHUD::show(QString());
    if (!m_task) m_task = std::make_unique<PrescriptionTask>();
    m_task->startTaskWithParams(
        {{QStringLiteral("recipeId"), m_item->ID}},
        forSession([this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            // Only this branch calls reloadData. After a failure the two lines are not filled in
            // and the table keeps its size.
            if (net::TaskBase::codeAndFlagZero(result) && data.isValid()) {
                reloadData(drugsOf(data));
                return;
            }
            if (net::TaskBase::codeAndFlagZero(result)) {
                showErrorLater(PrescriptionListViewController::failureText());
                return;
            }
            showLoadFailure(*this, result);
        }));
}

// Each part is added only when known, with tabs as spacing. Sex 1 prints 男, any other value except
// 0 prints 女, and 0 leaves the part out. A contact with sex 1 and an age of 30 but no name reads
// "性别:男", two tabs, "年龄:30".
QString PrescriptionInfoViewController::patientLine(const session::ContactPtr& contact) {
    if (!contact) return {};
    QString line;
    const QString name = net::isPresent(contact->name) ? kit::stringValue(contact->name) : QString();
    if (!name.isEmpty()) line += QStringLiteral("姓名:%1\t\t\t").arg(name);
    if (contact->sex != 0) line += QStringLiteral("性别:%1\t\t").arg(contact->sex == 1 ? QStringLiteral("男") : QStringLiteral("女"));
    // The age comes from the ID-card number; without one it is left out.
    const QString idCard = kit::stringValue(contact->cardNO);
    // Mainland ID numbers have 15 digits in the old form and 18 characters in the current one;
    // other lengths are not passed on. A negative age is left out as well.
    if (idCard.size() == 15 || idCard.size() == 18) {
        const int age = util::StringUtils::getAgeFromId(idCard);
        if (age >= 0) line += QStringLiteral("年龄:%1").arg(age);
    }
    return line;
}

void PrescriptionInfoViewController::reloadData(const QList<DrugItemPtr>& drugs) {
    m_drugs = drugs;
    // The lines are written only while their object is set, so a call after the reset in
    // viewDidDisappear leaves them alone. A prescription without a charge date gets an empty line.
    if (m_contact) m_patientInfo->setText(patientLine(m_contact));
    if (m_item) m_doctorInfo->setText(m_item->feeDate.isEmpty() ? QString() : QStringLiteral("收费时间:%1").arg(m_item->feeDate));

    QRectF frame = m_tableView->frame();
    // The height goes to 0 first, so the animation below always grows the table from nothing, and
    // an empty list ends with no box on the page.
    frame.setHeight(0);
    m_tableView->setFrame(frame);
    m_tableView->reloadData();
    double h = 0;
    // Summing the heights is possible at height 0 because heightForRow uses only the table's
    // width.
    for (int row = 0; row < m_drugs.size(); ++row) h += heightForRow(m_tableView, {0, row});
    if (h <= 0) return;
    // The table grows to its rows but not past the page's end. On a page 568 high with the table
    // at y 150, 418 is available: three rows of 46 need 138 and do not scroll, ten need 460, so
    // the table stops at 418 and scrolls.
    const double available = m_pageHeight - frame.y();
    m_tableView->setScrollEnabled(h > available);
    const double target = std::min(h, available);
    kit::View::animate(0.3, [this, frame, target] {
        if (m_tableView) m_tableView->setFrame(QRectF(frame.x(), frame.y(), frame.width(), target));
    });
}

// A row outside the list gets a plain 30. For the others this must stay the source of both the row
// heights and the sum in reloadData, or the box would cut off rows or leave a gap.
double PrescriptionInfoViewController::heightForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (ip.row < 0 || ip.row >= m_drugs.size()) return 30;
    return DrugInfoCell::heightFor(m_drugs.at(ip.row)->drugName, table->frame().width());
}

kit::TableViewCell* PrescriptionInfoViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = static_cast<DrugInfoCell*>(table->dequeueReusableCell(cellIdentifier()));
    // The last row goes without its dividing line, since the table's border closes the list there:
    // with three drugs that is row 2.
    cell->setDrug(m_drugs.value(ip.row), ip.row == m_drugs.size() - 1);
    return cell;
}

// Drug rows open nothing; a tap only has its selection cleared.
void PrescriptionInfoViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
}

} // namespace records
