/*
 * Shows a patient's queue tickets as cards, one table section per ticket. viewWillAppear works out
 * the patient and card from the page parameters and calls getWaitingInfo, which hands the tickets
 * of a good reply to reloadList. Pulling the table down enters at getWaitingInfo and reuses the
 * ids already worked out. reloadList brings the list, the table and the empty-state view into
 * step, so new results should go through it.
 */
#include "NewWaitInfoViewController.h"

#include "RecordPages.h"

#include "session/Contact.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/ImageView.h"

namespace records {

namespace {
QColor numberBlue() { return QColor(35, 153, 216); }
QColor captionGrey() { return QColor(130, 130, 130); }
} // namespace

// Lays the labels out once at fixed places; createMyWaitingInfoCell later changes only texts and
// the height of the room label. The sums assume a card 300 wide with margins of 15: the department
// label starts at 165, where the name ends, and is 120 wide, so it ends at 285.
MyWaitingInfoCell::MyWaitingInfoCell(const QString& reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    auto* card = contentView();
    auto label = [card](const QRectF& frame, double size, const QColor& color) {
        auto* l = new kit::Label(frame, card);
        l->setFont(kit::systemFont(size));
        l->setTextColor(color);
        return l;
    };
    const double width = 300;
    m_nameLabel = label(QRectF(15, 12, 150, 24), 16, QColor(51, 51, 51));
    m_departLabel = label(QRectF(165, 12, width - 180, 24), 14, QColor(102, 102, 102));
    m_departLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* line = new kit::ImageView(QRectF(15, 44, width - 30, 1), card);
    line->setBackgroundColor(pageBackground());
    m_waitingNumLabel = label(QRectF(15, 56, width - 30, 28), 18, captionGrey());
    m_waitingNumLabel->setTextColor(numberBlue());
    m_myNumLabel = label(QRectF(15, 88, width - 30, 28), 18, numberBlue());
    // The height starts at 0 because it depends on the text and is measured for each ticket.
    m_waitingRoomAddressLabel = label(QRectF(15, 122, 280, 0), 13, captionGrey());
    m_waitingRoomAddressLabel->setNumberOfLines(0);
    // Starts at 150, which is the room label's top of 122 plus its greatest height of 28, so the
    // two never overlap.
    m_allWaitingNumLabel = label(QRectF(15, 150, width - 30, 20), 13, captionGrey());
}

void MyWaitingInfoCell::createMyWaitingInfoCell(const TicketPtr& ticket) {
    if (!ticket) return;
    m_nameLabel->setText(QStringLiteral("就诊人：%1").arg(shown(ticket->name)));
    m_departLabel->setText(shown(ticket->deptName));
    // The two-value form of arg() fills both places in one pass, so a percent sign inside the
    // first value is not taken for a placeholder.
    const QString called = QStringLiteral("%1%2号 即将就诊").arg(shown(ticket->timeDes), shown(ticket->currentSeq));
    kit::TextRun tail;
    // The last four characters, 即将就诊, are recoloured grey while the rest keeps the label's blue.
    // With 上午 and 12 the text is 上午12号 即将就诊, 10 characters long, so the run starts at 6.
    tail.start = int(called.size()) - 4;
    tail.length = 4;
    tail.color = m_waitingRoomAddressLabel->textColor();
    m_waitingNumLabel->setAttributedText(called, {tail});
    m_myNumLabel->setText(QStringLiteral("%1%2 号").arg(shown(ticket->timeDes), shown(ticket->mySeq)));
    QRectF room = m_waitingRoomAddressLabel->frame();
    // A reused cell still has the height of its former ticket, so the label goes back to 0 before
    // the new text is measured at width 280.
    m_waitingRoomAddressLabel->setFrame(QRectF(room.x(), room.y(), 280, 0));
    m_waitingRoomAddressLabel->setText(QStringLiteral("候诊位置：%1").arg(shown(ticket->watingRoom)));
    const QSizeF fit = m_waitingRoomAddressLabel->sizeThatFits(QSizeF(280, 1000));
    // The height is capped at 28: a text needing 16 gets 16, one needing 48 gets 28 and stays
    // clear of the label below.
    m_waitingRoomAddressLabel->setFrame(QRectF(room.x(), room.y(), 280, std::min(fit.height(), 28.0)));
    m_allWaitingNumLabel->setText(QStringLiteral("候诊人数：%1人").arg(ticket->watingNum));
}

NewWaitInfoViewController::NewWaitInfoViewController() = default;
NewWaitInfoViewController::~NewWaitInfoViewController() = default;

void NewWaitInfoViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("排队候诊"));
    view()->setBackgroundColor(pageBackground());
    const double y = ui::theme::kTopBarHeight;
    const QSizeF size = view()->frame().size();
    m_table = new kit::TableView(QRectF(10, y, size.width() - 20, size.height() - y), kit::TableView::Style::Plain, view());
    m_table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_table->setShowsVerticalScrollIndicator(false);
    m_table->setShowsHorizontalScrollIndicator(false);
    m_table->setBackgroundColor(pageBackground());
    // The lowest label of the cell ends at 170, so a row of 180 leaves 10 below it. A change to
    // the cell's layout has to be matched here.
    m_table->setRowHeight(180);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    // cellForRow casts to MyWaitingInfoCell without a check, so the factory must build that type.
    m_table->registerCell(cellIdentifier(), [] {
        auto* cell = new MyWaitingInfoCell(cellIdentifier());
        cell->setBackgroundColor(Qt::white);
        return cell;
    });

    m_refresh = new kit::RefreshControl();
    m_refresh->setTitle(QStringLiteral("下拉刷新"));
    m_refresh->addAction(kit::ControlEvent::ValueChanged, [this] { refresh(); });
    m_table->setRefreshControl(m_refresh);

    // Takes the table's frame, so it is created after the table. It stays hidden until reloadList
    // gets an empty list, so the page does not claim there are no tickets while the first request
    // runs.
    m_noDataView = makeEmptyState(m_table->frame(), emptyText(), 110, 60, 30, view());
    m_noDataView->setHidden(true);
}

// Nothing of the last visit (another patient's tickets) shows while the new
// list loads.
void NewWaitInfoViewController::resetForNewVisit() {
    m_list.clear();
    // The views are tested because a reset may come before viewDidLoad has created them.
    if (m_table) m_table->reloadData();
    if (m_noDataView) m_noDataView->setHidden(true);
    if (m_refresh && m_refresh->isRefreshing()) m_refresh->endRefreshing();
}

void NewWaitInfoViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // The list is emptied directly rather than through reloadList, which would show the
    // empty-state text before a reply has come.
    m_list.clear();
    m_table->reloadData();

    // Both ids are cleared first, since a parameter missing this time would otherwise leave the
    // last patient's value in place.
    m_contactId.clear();
    m_cardNo.clear();
    const QVariantMap& params = parameters();
    if (params.contains(QStringLiteral("contactId")))
        m_contactId = kit::stringValue(params.value(QStringLiteral("contactId")));
    // The contact is used only when contactId is missing or empty. If both are given, contactId
    // wins.
    if (m_contactId.isEmpty()) {
        if (const auto contact = kit::unwrap<session::Contact>(params.value(QStringLiteral("contact"))))
            m_contactId = kit::stringValue(contact->ID);
    }
    if (params.contains(QStringLiteral("cardNo"))) m_cardNo = kit::stringValue(params.value(QStringLiteral("cardNo")));
    getWaitingInfo();
}

void NewWaitInfoViewController::getWaitingInfo() {
    if (m_contactId.isEmpty() && m_cardNo.isEmpty()) {
        // Nobody to ask for: no request, and nobody's tickets.
        reloadList({});
        // No reply will come to end a pull-down here, so the indicator is stopped at once.
        if (m_refresh && m_refresh->isRefreshing()) m_refresh->endRefreshing();
        return;
    }
    ui::MixProgressHUD::show(QString());
    if (!m_ticketsTask) m_ticketsTask = std::make_unique<TicketsTask>();
    // Both keys are sent in each request; the one that is unknown goes as an empty string.
    const QVariantMap body{{QStringLiteral("patientId"), m_contactId}, {QStringLiteral("cardNo"), m_cardNo}};
    m_ticketsTask->ticketsTaskWithParams(
        body, busyUntilReply(m_table, forSession([this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            // The pull-down indicator stops one second after the reply, whether it succeeded or
            // failed. The guard ties this delayed step to the current visit; resetForNewVisit
            // stops the indicator itself.
            kit::after(1.0, visit().guard([this] {
                if (m_refresh && m_refresh->isRefreshing()) m_refresh->endRefreshing();
            }));
            // A reply that is no JSON object has no list: a failure, never
            // an empty queue.
            if (net::TaskBase::codeAndFlagZero(result) && data.isValid()) {
                reloadList(ticketsOf(data));
                return;
            }
            // A failure leaves m_list alone: after a pull-down the earlier tickets stay on screen,
            // while after a new showing the table remains empty without the empty-state text.
            ui::MixProgressHUD::showError(failureText());
        })));
}

void NewWaitInfoViewController::refresh() { getWaitingInfo(); }

void NewWaitInfoViewController::reloadList(const QList<TicketPtr>& list) {
    m_list = list;
    m_table->reloadData();
    m_noDataView->setHidden(!m_list.isEmpty());
    if (!m_list.isEmpty()) return;
    // The table covers the same area, so the empty-state view is brought to the front when it is
    // shown.
    m_noDataView->raise();
}

QWidget* NewWaitInfoViewController::viewForHeader(kit::TableView*, int) { return makeGap(pageBackground()); }

kit::TableViewCell* NewWaitInfoViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = static_cast<MyWaitingInfoCell*>(table->dequeueReusableCell(cellIdentifier()));
    cell->setBackgroundColor(Qt::white);
    // The section number is the ticket's index. Outside the list, value() gives a null ticket,
    // which the cell ignores.
    cell->createMyWaitingInfoCell(m_list.value(ip.section));
    return cell;
}

// A ticket leads to no further page; a tap only has its selection taken back.
void NewWaitInfoViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
}

} // namespace records
