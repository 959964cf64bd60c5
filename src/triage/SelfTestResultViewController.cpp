/*
 * Shows one Diagnose node as a table of two sections, the advice text and the recommended
 * departments, and opens the doctor list of a tapped department. viewWillAppear takes the node
 * from the screen's parameters and reloadTestResult keeps it in m_curDiagnose, from which the row
 * counts, heights and cells are worked out on each request. Without departments the second section
 * still has one row, a notice that cannot be highlighted or opened.
 */
#include "SelfTestResultViewController.h"

#include "TriagePages.h"

#include "session/OrderInfoManager.h"
#include "ui/CustomArrowCell.h"
#include "ui/Theme.h"

#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"

#include <algorithm>

namespace triage {

// One font serves both the text cells and adviceHeight, so the measured height fits the text as
// drawn.
SelfTestResultViewController::SelfTestResultViewController() : m_textFont(kit::systemFont(15)) {}

void SelfTestResultViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("自测结果"));
    view()->setBackgroundColor(pages::pageColor());
    const QSizeF size = view()->frame().size();
    m_tableView = new kit::TableView(QRectF(10, 74, size.width() - 20, size.height() - 74), kit::TableView::Style::Plain,
                                     view());
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setShowsVerticalScrollIndicator(false);
    auto* background = new kit::View();
    background->setBackgroundColor(pages::pageColor());
    m_tableView->setBackgroundView(background);
    // cellForRow dequeues by these two identifiers, so both kinds of cell are registered before
    // the data source is set.
    m_tableView->registerCell(deptCellIdentifier(), [] {
        auto* cell = new ui::CustomArrowCell(kit::TableViewCell::Style::Default, deptCellIdentifier());
        cell->setBackgroundColor(Qt::white);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::Gray);
        return cell;
    });
    m_tableView->registerCell(textCellIdentifier(), [font = m_textFont] {
        auto* cell = new kit::TableViewCell(kit::TableViewCell::Style::Default, textCellIdentifier());
        cell->setBackgroundColor(Qt::transparent);
        cell->contentView()->setBackgroundColor(Qt::white);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        cell->textLabel()->setFont(font);
        cell->textLabel()->setLineBreakMode(kit::LineBreakMode::WordWrap);
        // Zero lets the label use as many lines as it needs, matching the wrapped text that
        // adviceHeight measures.
        cell->textLabel()->setNumberOfLines(0);
        return cell;
    });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
}

void SelfTestResultViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Shown again without a node, it keeps what it shows.
    if (const auto diagnose = kit::unwrap<Diagnose>(parameters().value(QStringLiteral("diagnose"))))
        reloadTestResult(diagnose);
}

// The node is kept even when there is no table yet; one built later reads it through the data
// source methods.
void SelfTestResultViewController::reloadTestResult(const DiagnosePtr& diagnose) {
    m_curDiagnose = diagnose;
    if (m_tableView) m_tableView->reloadData();
}

QList<session::DepartmentPtr> SelfTestResultViewController::departments() const {
    return m_curDiagnose ? m_curDiagnose->departments() : QList<session::DepartmentPtr>();
}

int SelfTestResultViewController::numberOfRows(kit::TableView*, int section) {
    if (section == 0) return 1;
    // At least one row, for the notice: no departments give 1, three give 3.
    return std::max<int>(1, int(departments().size()));
}

double SelfTestResultViewController::adviceHeight() const {
    const QString advice = m_curDiagnose ? kit::stringValue(m_curDiagnose->content) : QString();
    // A 320-point view has a table 300 wide, the same as the fallback, which leaves 260 for the
    // text. Text 54 high then makes a row of 74.
    const double width = (m_tableView ? m_tableView->frame().width() : 300) - 40;
    return kit::TextMeasurer::shared().boundingSize(advice, m_textFont, width, 1000).height() + 20;
}

double SelfTestResultViewController::heightForRow(kit::TableView*, const kit::IndexPath& ip) {
    return ip.section == 0 ? adviceHeight() : 54;
}

kit::TableViewCell* SelfTestResultViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    const QList<session::DepartmentPtr> depts = departments();
    // An empty department list falls through to the text cell below, which serves both the advice
    // and the notice. shouldHighlightRow has to use the same condition.
    if (ip.section == 1 && !depts.isEmpty()) {
        auto* cell = table->dequeueReusableCell(deptCellIdentifier());
        // A null entry in the list gives an empty title instead of being dereferenced.
        cell->textLabel()->setText(kit::stringValue(depts.value(ip.row) ? depts.value(ip.row)->name : QVariant()));
        return cell;
    }
    auto* cell = table->dequeueReusableCell(textCellIdentifier());
    cell->textLabel()->setText(ip.section == 0 ? (m_curDiagnose ? kit::stringValue(m_curDiagnose->content) : QString())
                                               : QStringLiteral("暂无推荐科室"));
    return cell;
}

QWidget* SelfTestResultViewController::viewForHeader(kit::TableView* table, int section) {
    auto* label = new kit::Label(QRectF(0, 0, table->frame().width(), 30));
    label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextColor(ui::theme::accent());
    label->setFont(kit::boldSystemFont(15));
    label->setBackgroundColor(pages::headingColor());
    // The two leading spaces indent the title, as the label itself starts at the table's edge.
    label->setText(section == 0 ? QStringLiteral("  就诊建议") : QStringLiteral("  推荐科室"));
    return label;
}

QWidget* SelfTestResultViewController::viewForFooter(kit::TableView* table, int) {
    return new kit::View(QRectF(0, 0, table->frame().width(), 15));
}

// Only real departments react to a touch; the advice and the notice stay plain.
bool SelfTestResultViewController::shouldHighlightRow(kit::TableView*, const kit::IndexPath& ip) {
    return ip.section == 1 && !departments().isEmpty();
}

void SelfTestResultViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    if (ip.section != 1) return;
    // For the notice row the list is empty, so value() returns null and the check below ends the
    // tap.
    const session::DepartmentPtr dept = departments().value(ip.row);
    // A department the reply left without an id or a name has no doctor
    // list to open.
    if (!dept || kit::stringValue(dept->ID).isEmpty() || kit::stringValue(dept->name).isEmpty()) return;
    session::OrderInfoManager* order = session::OrderInfoManager::shareManager();
    // Cleared before the type and department are set, so that the new order does not start with
    // what an earlier one left.
    order->clear();
    order->orderType = session::OrderTypeAppointment;
    order->selectedDeparment = dept;
    // This is a reference, so the keys are added to the screen's own parameters. Whatever it was
    // opened with, the "diagnose" node included, goes along to the doctor list.
    QVariantMap& params = parameters();
    params.insert(QStringLiteral("deptId"), dept->ID);
    params.insert(QStringLiteral("deptName"), dept->name);
    params.insert(QStringLiteral("isKSYS"), QStringLiteral("0"));
    params.insert(QStringLiteral("doctorListType"), QStringLiteral("2"));
    params.insert(QStringLiteral("curOrderType"), 1);
    gotoPage(QStringLiteral("S10011"), params);
}

} // namespace triage
