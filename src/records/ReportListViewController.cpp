/*
 * Shows one patient's reports in a table, newest first, and opens the chosen one on page S10025.
 * When the page is pushed, viewWillAppear reads the parameters, clears the old rows, builds the
 * request body and hands it to requestReports. The reply handler there sorts the entries and
 * reloads the table, shows the empty state, or reports the failure. The table and the empty state
 * are switched as a pair by showEmptyState and hideEmptyState. The sub-type stored on the push
 * picks the request and later travels on to the report page.
 */
#include "ReportListViewController.h"

#include "RecordPages.h"
#include "ReportTasks.h"

#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "util/StringValidate.h"

#include "kit/foundation/Value.h"

namespace records {

ReportListCell::ReportListCell(const QString& reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier) {}

void ReportListCell::setReport(const QString& reportTime, const QString& reportName) {
    const double width = frame().width() - 20;
    // The labels are made on the first call and reused when the cell is recycled, so their width
    // comes from the cell's frame at that moment. They take y 10 to 30 and 30 to 55, which fits
    // the table's row height of 60.
    if (!m_date) {
        m_date = new kit::Label(QRectF(10, 10, width, 20));
        m_date->setFont(kit::systemFont(12));
        contentView()->addSubview(m_date);
        m_name = new kit::Label(QRectF(10, 30, width, 25));
        m_name->setFont(kit::systemFont(17));
        contentView()->addSubview(m_name);
    }
    // Keeps the date part: "2024-05-06 08:30:00" becomes "2024-05-06".
    m_date->setText(reportTime.left(10));
    m_name->setText(reportName);
}

// Constructor and destructor are defined here because the header only forward-declares the two
// task classes, and the unique_ptr members need the complete types to delete them.
ReportListViewController::ReportListViewController() = default;

ReportListViewController::~ReportListViewController() = default;

void ReportListViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(pageBackground());
    setTitle(QStringLiteral("检查报告"));
    const double y = ui::theme::kTopBarHeight;
    const QSizeF size = view()->frame().size();
    // The table leaves 10 points free on each side, so a view 375 wide gets a table 355 wide, and
    // it runs from below the top bar to the bottom edge.
    m_reportListTable =
        new kit::TableView(QRectF(10, y, size.width() - 20, size.height() - y), kit::TableView::Style::Plain, view());
    m_reportListTable->setBackgroundColor(Qt::transparent);
    m_reportListTable->setRowHeight(60);
    m_reportListTable->setSeparatorStyle(kit::TableView::SeparatorStyle::SingleLine);
    m_reportListTable->setSeparatorInset(0);
    m_reportListTable->setShowsVerticalScrollIndicator(false);
    m_reportListTable->setDataSource(this);
    m_reportListTable->setDelegate(this);
    // cellForRow dequeues with this same identifier and casts to ReportListCell without a check,
    // so the factory must go on making that type.
    m_reportListTable->registerCell(cellIdentifier(), [] {
        auto* cell = new ReportListCell(cellIdentifier());
        cell->setBackgroundColor(Qt::white);
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
        return cell;
    });
}

void ReportListViewController::resetForNewVisit() {
    m_cardNo.clear();
    m_subType.clear();
    m_contact.reset();
    m_list.reset();
    m_reportList.clear();
    // The table does not exist before viewDidLoad, so a reset that comes earlier only clears the
    // data.
    if (m_reportListTable) m_reportListTable->reloadData();
    hideEmptyState();
}

void ReportListViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Back from a report (or shown again under a page that closed): the rows
    // it had, or "暂无报告单" over the empty table, without a request.
    if (!isPush()) return;
    // Undoes what an earlier visit may have left: a shown empty state and a hidden table.
    hideEmptyState();

    const QVariantMap& params = parameters();
    m_cardNo = kit::stringValue(params.value(QStringLiteral("cardNo")));
    m_subType = kit::stringValue(params.value(QStringLiteral("reportSubType")));
    if (const auto title = ReportSubType::titleFor(m_subType)) setTitle(*title);

    m_contact = kit::unwrap<session::Contact>(params.value(QStringLiteral("contact")));
    // Only the presence of the "name" key counts here, not its text. A handed-over contact wins
    // over it, and the booking selection is used only when both are missing.
    const bool cardQuery = !m_contact && params.contains(QStringLiteral("name"));
    if (!m_contact && !cardQuery) m_contact = session::OrderInfoManager::shareManager()->selectedContact;

    // The rows go before the request starts, so those of the previous patient or kind are not on
    // screen while the new reply is awaited.
    m_list.reset();
    m_reportList.clear();
    m_reportListTable->reloadData();

    QVariantMap body{{QStringLiteral("cardNo"), m_cardNo}};
    // A known contact is sent with mobile, name and patient id; a card query has just the name to
    // add to the card number.
    if (m_contact) {
        body.insert(QStringLiteral("mobile"), kit::stringValue(m_contact->mobile));
        body.insert(QStringLiteral("name"), kit::stringValue(m_contact->name));
        body.insert(QStringLiteral("patientId"), kit::longLongValue(m_contact->ID));
    } else if (cardQuery) {
        body.insert(QStringLiteral("name"), kit::stringValue(params.value(QStringLiteral("name"))));
    } else {
        // Nobody to ask for.
        showEmptyState();
        return;
    }
    if (!m_subType.isEmpty()) body.insert(QStringLiteral("reportSubType"), m_subType);
    requestReports(body);
}

// Sends the body for the kind of report in m_subType and deals with the reply. Success with
// entries fills the table, and success without entries shows the empty state. A failure with a
// message leaves the page and shows that message; one without a message stays here and shows the
// general failure text.
void ReportListViewController::requestReports(const QVariantMap& body) {
    ui::MixProgressHUD::show(QStringLiteral("正在加载..."));
    auto done = forSession([this](const net::ResultPtr& result, const QVariant& data) {
        ui::MixProgressHUD::dismiss();
        if (net::TaskBase::codeAndFlagZero(result)) {
            const ReportListPtr list = kit::unwrap<ReportList>(data);
            if (!list) return;
            m_list = list;
            const QList<ReportListItemsPtr> entries = list->entries();
            if (entries.isEmpty()) {
                showEmptyState();
                return;
            }
            // The table reads m_reportList, not m_list, so the sorted copy has to be in place
            // before the reload.
            m_reportList = orderedNewestFirst(entries);
            m_reportListTable->reloadData();
            return;
        }
        if (const QString message = messageOf(result); !message.isEmpty()) {
            gotoBackPage();
            ui::MixProgressHUD::showError(message);
            return;
        }
        showErrorLater(failureText());
    });
    // An empty sub-type means lab reports, which have their own task. Just one branch runs, so
    // moving the handler in both is fine. Each task is made on first use and kept for later
    // requests.
    if (m_subType.isEmpty()) {
        if (!m_cardTask) m_cardTask = std::make_unique<CardTask>();
        m_cardTask->cardTaskWithParams(body, std::move(done));
    } else {
        if (!m_checkupTask) m_checkupTask = std::make_unique<CheckUpReportListTask>();
        m_checkupTask->CheckUpReportListTaskWithParams(body, std::move(done));
    }
}

QList<ReportListItemsPtr> ReportListViewController::orderedNewestFirst(QList<ReportListItemsPtr> entries) {
    if (entries.size() < 2) return entries;
    QList<QDateTime> times;
    // Times are parsed once, up front, and looked up by index in the comparison below.
    for (const auto& entry : entries) times.append(util::StringValidate::dateValue(entry->reportTime));
    // A strict order: an unreadable time is earlier than a readable one, while two unreadable or
    // two equal times are not earlier than each other. Without that strictness the restart below
    // could swap equal entries for ever.
    auto earlier = [&](qsizetype a, qsizetype b) {
        if (!times[a].isValid()) return times[b].isValid();
        return times[b].isValid() && times[a] < times[b];
    };
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        for (qsizetype j = i + 1; j < entries.size(); ++j) {
            if (!earlier(i, j)) continue;
            // Both lists must be exchanged together, or the times would no longer belong to their
            // entries. With months 1, 3, 2 the first swap gives 3, 1, 2; position 0 then stands,
            // and position 1 swaps to give 3, 2, 1.
            entries.swapItemsAt(i, j);
            times.swapItemsAt(i, j);
            j = i;   // compare the new entry at i from i + 1 again
        }
    }
    return entries;
}

kit::TableViewCell* ReportListViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = static_cast<ReportListCell*>(table->dequeueReusableCell(cellIdentifier()));
    const ReportListItemsPtr entry = m_reportList.value(ip.row);
    if (entry) cell->setReport(entry->reportTime, entry->reportName);
    return cell;
}

void ReportListViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    // value() gives a null pointer for a row outside the list, so such a selection opens nothing.
    const ReportListItemsPtr entry = m_reportList.value(ip.row);
    if (!entry) return;
    QVariantMap params{{QStringLiteral("items"), kit::wrap(entry)}};
    if (!m_subType.isEmpty()) params.insert(QStringLiteral("reportSubType"), m_subType);
    gotoPage(QStringLiteral("S10025"), params);
}

void ReportListViewController::showEmptyState() {
    if (!m_emptyState) {
        // Over the table's area, reaching 30 points above it.
        const QRectF table = m_reportListTable->frame();
        // For a table at y 100 and 500 high, the frame starts at 70 and is 530 high, and the value
        // passed after the text is 130. The view is built once from the table's frame, so the
        // table must exist by then.
        const QRectF frame = table.adjusted(0, -30, 0, 0);
        m_emptyState = makeEmptyState(frame, emptyText(), frame.y() + 60, 60, 30, view());
    }
    m_reportListTable->setHidden(true);
    m_emptyState->setHidden(false);
    m_emptyState->raise();
}

void ReportListViewController::hideEmptyState() {
    if (m_emptyState) m_emptyState->setHidden(true);
    if (m_reportListTable) m_reportListTable->setHidden(false);
}

} // namespace records
