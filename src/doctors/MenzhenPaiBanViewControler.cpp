/*
 * Loads a department's weekly plan on each appearance and shows it as a table under a strip with
 * the department's name. viewWillAppear takes the title and the department from the parameters and
 * starts the task; the reply is stored in m_menzhen and the table reloaded from it. The title also
 * serves as the mode that chooses between expert names and marks. m_generation ties a reply to the
 * appearance that asked for it, and leaving the page empties the table.
 */
#include "MenzhenPaiBanViewControler.h"

#include "GetKeShiPaiBanTask.h"
#include "MenzhenCell.h"

#include "session/Department.h"
#include "ui/MixProgressHUD.h"

#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "ui/Theme.h"

namespace {
constexpr double kStripTop = ui::theme::kTopBarHeight;
constexpr double kStripHeight = 30;
}

MenzhenPaiBanViewControler::MenzhenPaiBanViewControler() = default;

// Defined here, where GetKeShiPaiBanTask is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
MenzhenPaiBanViewControler::~MenzhenPaiBanViewControler() = default;

void MenzhenPaiBanViewControler::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    const QRectF bounds = view()->bounds();
    m_titleLabel = new kit::Label(QRectF(0, kStripTop, bounds.width(), kStripHeight));
    m_titleLabel->setBackgroundColor(Qt::white);
    m_titleLabel->setFont(ui::theme::detailFont());
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    view()->addSubview(m_titleLabel);
    // Fills what is left below the strip: the top bar's height and the strip's 30 are taken off
    // the view's height.
    m_tableView = new kit::TableView(QRectF(0, kStripTop + kStripHeight, bounds.width(), bounds.height() - kStripTop - kStripHeight),
                                     kit::TableView::Style::Grouped);
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setAllowsSelection(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->registerCell(MenzhenCell::identifier(),
                              [] { return new MenzhenCell(MenzhenCell::identifier()); });
    view()->addSubview(m_tableView);
}

void MenzhenPaiBanViewControler::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    const QVariant stdName = parameters().value(QStringLiteral("stdName"));
    // Set before the request, because mode() reads the title when the reply's rows are measured
    // and filled.
    if (kit::isText(stdName)) setTitle(stdName.toString());
    const auto dept = kit::unwrap<session::Department>(parameters().value(QStringLiteral("dept")));
    if (!dept) return;
    m_titleLabel->setText(kit::stringValue(dept->name));
    ui::MixProgressHUD::show(QString());
    // Made once and kept, so that a new start reaches the same task and can cancel its running
    // operation.
    if (!m_keshiPaibanTask) m_keshiPaibanTask = std::make_unique<GetKeShiPaiBanTask>();
    const int generation = ++m_generation;
    m_keshiPaibanTask->startTaskWithParams(
        {{QStringLiteral("deptId"), dept->ID}},
        visit().guard([this, generation](const net::ResultPtr&, const QVariant& data) {
            // A later appearance or a disappearance has raised the counter, so an older reply ends
            // here and cannot overwrite the current state.
            if (generation != m_generation) return;
            ui::MixProgressHUD::dismiss();
            if (const auto menzhen = kit::unwrap<MenZhen>(data)) {
                m_menzhen = menzhen;
                if (m_tableView) m_tableView->reloadData();
            }
        }));
}

void MenzhenPaiBanViewControler::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    // The next opening starts empty; a reply still to come is dropped.
    ++m_generation;
    m_menzhen.reset();
    if (m_tableView) m_tableView->reloadData();
}

int MenzhenPaiBanViewControler::numberOfRows(kit::TableView*, int) {
    // Reports no rows without a plan, which is why cellForRow can use m_menzhen unchecked.
    return m_menzhen ? int(m_menzhen->weekDatas.size()) : 0;
}

kit::TableViewCell* MenzhenPaiBanViewControler::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = static_cast<MenzhenCell*>(table->dequeueReusableCell(MenzhenCell::identifier()));
    // The width has to be set before setData, which measures the expert texts against it;
    // menzhenType comes first too, as it selects the branch.
    cell->setFrame(QRectF(0, 0, table->frame().width(), cell->frame().height()));
    cell->menzhenType = mode();
    // value() gives a null pointer for a row out of range, which setData accepts.
    cell->setData(m_menzhen->weekDatas.value(ip.row));
    return cell;
}

double MenzhenPaiBanViewControler::heightForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (!m_menzhen) return MenzhenCell::minimumHeight();
    const auto week = m_menzhen->weekDatas.value(ip.row);
    if (!week || mode() != MenzhenCell::expertMode()) return MenzhenCell::minimumHeight();
    QString morning, afternoon;
    // Picks the texts as setData does, the last entry of a type winning, and measures them at the
    // table's width, so the row's height agrees with the one the cell works out.
    for (const auto& time : week->timedatas) {
        if (time->timeType == 1) morning = time->expertNames;
        else if (time->timeType == 2) afternoon = time->expertNames;
    }
    return MenzhenCell::expertRowHeight(morning, afternoon, table->frame().width());
}

QWidget* MenzhenPaiBanViewControler::viewForHeader(kit::TableView* table, int) {
    // The header is a fresh cell outside the reuse pool, so its fill colour cannot turn up in a
    // normal row.
    auto* cell = new MenzhenCell(QString());
    cell->setFrame(QRectF(0, 0, table->frame().width(), 40));
    cell->contentView()->setBackgroundColor(ui::theme::timetableHeadFill());
    cell->setfirstLine();
    return cell;
}
