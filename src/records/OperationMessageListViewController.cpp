/*
 * Draws two lists through one table view, with the page title as the only record of which one is
 * showing: showsMessages() compares it, and row counts, heights, cells, taps and the empty picture
 * follow. Records travel from viewWillAppear through getOperationList and reloadList into
 * m_records, while messages are copied from the push store at each reloadTable. A deletion runs
 * from a cell's button through a question to one task per record, and m_deletions holds the
 * records still waiting for a reply. Callbacks from the push side hop to the main queue before
 * they touch a view.
 */
#include "OperationMessageListViewController.h"

#include "RecordPages.h"

#include "push/MessageDetailViewController.h"
#include "push/NubixPushManager.h"
#include "push/PushMessageManager.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "ui/VTAlertView.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Image.h"

namespace records {

namespace {
QColor pressedGrey() { return QColor(226, 226, 226); }
QColor emptyGrey() { return QColor(241, 241, 241); }
QColor textDark() { return QColor(51, 51, 51); }
QColor textGrey() { return QColor(120, 120, 120); }
QColor teal() { return QColor(47, 183, 155); }
constexpr double kTabHeight = 40;

// Frames are relative to the parent. The cells keep the returned pointer only for labels whose
// text changes with the row; fixed captions are set once and the pointer is dropped.
kit::Label* addLabel(QWidget* parent, const QRectF& frame, double size, const QColor& color) {
    auto* label = new kit::Label(frame, parent);
    label->setFont(kit::systemFont(size));
    label->setTextColor(color);
    return label;
}
} // namespace

// ---- cells ----

OperationRecordCell::OperationRecordCell(const QString& reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier) {
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    // The card's top gap of 10 plus its height of 160 makes the 170 that heightForRow returns for
    // records, so the two must change together.
    auto* back = new kit::View(QRectF(10, 10, 300, 160), contentView());
    back->setBackgroundColor(Qt::white);
    back->setCornerRadius(4);
    addLabel(back, QRectF(15, 12, 70, 24), 14, textGrey())->setText(QStringLiteral("就诊人："));
    m_nameLabel = addLabel(back, QRectF(85, 12, 120, 24), 15, textDark());
    m_statusLabel = addLabel(back, QRectF(195, 12, 90, 24), 14, teal());
    m_statusLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* line = new kit::View(QRectF(15, 44, 270, 1), back);
    line->setBackgroundColor(pressedGrey());
    addLabel(back, QRectF(15, 54, 70, 24), 14, textGrey())->setText(QStringLiteral("手术名称："));
    m_operationNameLabel = addLabel(back, QRectF(85, 54, 200, 24), 15, textDark());
    addLabel(back, QRectF(15, 82, 70, 24), 14, textGrey())->setText(QStringLiteral("手术时间："));
    m_timeLabel = addLabel(back, QRectF(85, 82, 200, 24), 15, textDark());
    m_deleteBtn = new kit::Button(QRectF(205, 116, 80, 32), back);
    m_deleteBtn->setTitle(QStringLiteral("删除"));
    m_deleteBtn->setTitleColor(QColor(224, 67, 58));
    m_deleteBtn->setTitleFont(kit::systemFont(14));
    m_deleteBtn->setBorderWidth(1);
    m_deleteBtn->setBorderColor(QColor(224, 67, 58));
    m_deleteBtn->setCornerRadius(4);
}

// Runs each time a reused cell gets a row. A null record is stored, but the labels then keep the
// text they had.
void OperationRecordCell::setRecord(const OperationMessagePtr& record) {
    m_record = record;
    if (!record) return;
    m_nameLabel->setText(record->patienName);
    m_operationNameLabel->setText(record->operationName);
    m_timeLabel->setText(record->operationTime);
    m_statusLabel->setText(OperationMessage::statusText(record->operationStatus));
}

OperationMessageCell::OperationMessageCell(const QString& reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier) {
    setBackgroundColor(Qt::transparent);
    // 8 above plus a height of 72 gives the 80 that heightForRow returns for messages. The title
    // and time start at x 26, clear of the unread dot, which ends at 20.
    auto* back = new kit::View(QRectF(10, 8, 300, 72), contentView());
    back->setBackgroundColor(Qt::white);
    back->setCornerRadius(4);
    m_redCircleView = new kit::View(QRectF(12, 16, 8, 8), back);
    m_redCircleView->setBackgroundColor(QColor(230, 60, 50));
    m_redCircleView->setCornerRadius(4);
    m_titleLabel = addLabel(back, QRectF(26, 8, 260, 26), 15, textDark());
    m_timeLabel = addLabel(back, QRectF(26, 38, 260, 22), 13, textGrey());
}

// The dot is set on each call in both directions, because a reused cell may come from a row with
// the other read state. A null message changes nothing.
void OperationMessageCell::setPushMessage(const std::shared_ptr<PushMessage>& message) {
    if (!message) return;
    m_titleLabel->setText(message->title);
    m_timeLabel->setText(message->getRightTimeStr());
    m_redCircleView->setHidden(message->isRead);
}

// ---- the page ----

OperationMessageListViewController::OperationMessageListViewController() = default;

OperationMessageListViewController::~OperationMessageListViewController() {
    // The tokens are dropped by clearing the vector, but the unread observer is a plain number
    // that the shared store keeps until told otherwise. It is -1 when viewDidLoad never registered
    // one, and then there is nothing to remove.
    m_observers.clear();
    if (m_unreadObserver >= 0) PushMessageManager::shareInstance().removeUnReadObserver(m_unreadObserver);
}

void OperationMessageListViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(emptyGrey());
    // The title has to be set before the table gets its data source, since showsMessages() reads
    // it to decide which list answers.
    setTitle(recordsTitle());
    const double top = ui::theme::kTopBarHeight;
    const QSizeF size = view()->frame().size();

    // Each tab takes half the page: on a width of 320 the left one spans 0 to 160 and the right
    // one 160 to 320.
    auto tab = [&](double x, const QString& caption) {
        auto* button = new kit::Button(QRectF(x, top, size.width() / 2, kTabHeight), view());
        button->setTitle(caption);
        button->setTitleColor(textDark());
        button->setTitleFont(kit::systemFont(15));
        button->setBackgroundColor(Qt::white);
        return button;
    };
    m_leftBtn = tab(0, recordsTitle());
    m_rightBtn = tab(size.width() / 2, messagesTitle());
    m_leftBtn->setBackgroundColor(pressedGrey());
    m_leftBtn->addAction(kit::ControlEvent::TouchUpInside, [this] { leftBtnClick(); });
    m_rightBtn->addAction(kit::ControlEvent::TouchUpInside, [this] { rightBtnClick(); });
    // The dot is a child of the right button, so its x counts from that button's edge. The
    // button's middle is a quarter of the page width: at 320 that is 80, and the dot starts at
    // 116. It stays hidden until a count arrives.
    m_redCircleView = new kit::View(QRectF(size.width() / 4 + 36, 10, 8, 8), m_rightBtn);
    m_redCircleView->setBackgroundColor(QColor(230, 60, 50));
    m_redCircleView->setCornerRadius(4);
    m_redCircleView->setHidden(true);

    const double tableTop = top + kTabHeight;
    m_tableView = new kit::TableView(QRectF(0, tableTop, size.width(), size.height() - tableTop),
                                     kit::TableView::Style::Plain, view());
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(emptyGrey());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // Each identifier is tied to one cell class here, and cellForRow casts by that pairing without
    // checking. Swapping a factory means changing the cast as well.
    m_tableView->registerCell(recordCellId(), [] { return new OperationRecordCell(recordCellId()); });
    m_tableView->registerCell(messageCellId(), [] { return new OperationMessageCell(messageCellId()); });

    // The empty-records picture over the list area.
    m_backgroundView = new kit::View(m_tableView->frame(), view());
    m_backgroundView->setBackgroundColor(emptyGrey());
    auto* picture = new kit::ImageView(QRectF(50, 100, size.width() - 100, 100), m_backgroundView);
    picture->setContentMode(kit::ContentMode::AspectFit);
    picture->setImage(kit::Image::named(QStringLiteral("OperationMessage_empty.svg")));
    m_backgroundView->setHidden(true);

    // Surgery notices come on the push client's queue, stored already for
    // their owner: the list is shown again on the main queue.
    const kit::Lifetime::Token alive = lifetime().token();
    // The token is tested inside the queued call, not before it, because the page can go away
    // while the call waits. Only the message list is redrawn: the record rows do not depend on the
    // store, and switching to the messages reloads anyway.
    m_observers.emplace_back(kit::NotificationCenter::defaultCenter().addObserver(
        NubixPushManager::notifyNotification(), [alive, this](const kit::Notification&) {
            kit::async([alive, this] {
                if (alive && showsMessages()) reloadTable();
            });
        }));
    // The count is copied into the queued call, and the dot follows it whichever tab is showing.
    m_unreadObserver = PushMessageManager::shareInstance().addUnReadObserver([alive, this](qint64 unread) {
        kit::async([alive, this, unread] {
            if (alive) updateUnreadDot(unread);
        });
    });
}

// A new opening starts on the records, without the last patient's rows.
void OperationMessageListViewController::resetForNewVisit() {
    // The data is cleared before switchTo and reloadTable, so that the reloads they cause already
    // find no rows. Emptying m_deletions also means no button of the new visit starts out
    // disabled. The table check allows for a view that is not built yet.
    m_records.clear();
    m_recordsEmpty = false;
    m_deletions.clear();
    if (showsMessages()) switchTo(false);
    if (m_tableView) reloadTable();
    showTableOrEmpty();
}

void OperationMessageListViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Only a push reads the parameters and loads again; coming back from a message's detail keeps
    // the tab and the records. Both ids are emptied first, so a key missing this time cannot leave
    // the previous patient's value behind.
    if (isPush()) {
        m_contactId.clear();
        m_cardNo.clear();
        const QVariantMap& params = parameters();
        if (params.contains(QStringLiteral("contactId")))
            m_contactId = kit::stringValue(params.value(QStringLiteral("contactId")));
        if (params.contains(QStringLiteral("cardNo"))) m_cardNo = kit::stringValue(params.value(QStringLiteral("cardNo")));
        m_records.clear();
        m_recordsEmpty = false;
        if (showsMessages()) switchTo(false);
        getOperationList();
    }
    // Done on a return as well, so that rows and dot show the read state as the store has it now.
    reloadTable();
    showTableOrEmpty();
    updateUnreadDot(PushMessageManager::shareInstance().unReadNumber());
}

// Needs both ids. The progress display opened here is closed first thing in the reply handler,
// whatever the outcome.
void OperationMessageListViewController::getOperationList() {
    if (m_contactId.isEmpty() || m_cardNo.isEmpty()) {
        // Without the patient and card the check hands over, nothing is asked.
        m_recordsEmpty = true;
        showTableOrEmpty();
        return;
    }
    ui::MixProgressHUD::show(QString());
    if (!m_listTask) m_listTask = std::make_unique<GetOperationRecordListTask>();
    m_listTask->startTaskWithParams(
        {{QStringLiteral("patientId"), m_contactId}, {QStringLiteral("cardNo"), m_cardNo}},
        forSession([this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            // A zero code and flag are not enough, the data must be valid too. Otherwise m_records
            // and m_recordsEmpty stay as they were: after a push both were just cleared, so the
            // page shows a bare table with the error, not the picture that says there are no
            // records.
            if (net::TaskBase::codeAndFlagZero(result) && data.isValid()) {
                reloadList(operationsOf(data));
                return;
            }
            ui::MixProgressHUD::showError(QStringLiteral("请求数据失败"));
        }));
}

// An empty list only raises the flag and leaves m_records alone; showTableOrEmpty then hides the
// table behind the picture.
void OperationMessageListViewController::reloadList(const QList<OperationMessagePtr>& list) {
    m_recordsEmpty = list.isEmpty();
    if (!list.isEmpty()) m_records = list;
    reloadTable();
    showTableOrEmpty();
}

// The empty-records picture belongs to the records list: the messages stay
// reachable when a patient has no records.
void OperationMessageListViewController::showTableOrEmpty() {
    if (!m_tableView || !m_backgroundView) return;
    // With no records, the records tab shows the picture and the messages tab still shows the
    // table, so this must run after each change of tab or flag.
    const bool empty = !showsMessages() && m_recordsEmpty;
    m_backgroundView->setHidden(!empty);
    m_tableView->setHidden(empty);
    if (empty) m_backgroundView->raise();
}

void OperationMessageListViewController::switchTo(bool messages) {
    (messages ? m_rightBtn : m_leftBtn)->setBackgroundColor(pressedGrey());
    (messages ? m_leftBtn : m_rightBtn)->setBackgroundColor(Qt::white);
    // The title is the switch itself, so it has to change before reloadTable; otherwise the table
    // would ask for the rows and heights of the list being left.
    setTitle(messages ? messagesTitle() : recordsTitle());
    reloadTable();
    showTableOrEmpty();
}

void OperationMessageListViewController::leftBtnClick() { switchTo(false); }
void OperationMessageListViewController::rightBtnClick() { switchTo(true); }

// The rows show the store's list as it was at this reload: a notice stored
// meanwhile (on the push client's queue) moves no row under a finger.
void OperationMessageListViewController::reloadTable() {
    // Row count, cells and taps all index this copy, so they agree with each other until the next
    // reload.
    m_messages = PushMessageManager::shareInstance().messages();
    m_tableView->reloadData();
}

int OperationMessageListViewController::numberOfRows(kit::TableView*, int) {
    if (showsMessages()) return int(m_messages.size());
    return int(m_records.size());
}

kit::TableViewCell* OperationMessageListViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (showsMessages()) {
        auto* cell = static_cast<OperationMessageCell*>(table->dequeueReusableCell(messageCellId()));
        // value() gives a null pointer for a row out of range, which setPushMessage ignores.
        cell->setPushMessage(m_messages.value(ip.row));
        return cell;
    }
    auto* cell = static_cast<OperationRecordCell*>(table->dequeueReusableCell(recordCellId()));
    const OperationMessagePtr record = m_records.value(ip.row);
    cell->setRecord(record);
    // A reused cell still carries the action of its former row. Without this removal one tap would
    // ask about that record as well as this one.
    cell->deleteBtn()->removeAllActions(kit::ControlEvent::TouchUpInside);
    // The button stays disabled while this record's deletion waits for its reply; the reloads in
    // deleteRecord bring it up to date. The action captures the record and not the row, because
    // rows move up when an earlier one is removed.
    cell->deleteBtn()->setEnabled(!m_deletions.contains(record.get()));
    cell->deleteBtn()->addAction(kit::ControlEvent::TouchUpInside, [this, record] { deleteRecord(record); });
    return cell;
}

// A record row has no detail page, so a tap there only clears the selection.
void OperationMessageListViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    if (!showsMessages()) return;
    if (ip.row < 0 || ip.row >= m_messages.size()) return;
    // A shared pointer is held here because reloadTable replaces m_messages, and the message is
    // still needed for the page opened after it.
    const std::shared_ptr<PushMessage> message = m_messages.at(ip.row);
    if (!message->isRead) PushMessageManager::shareInstance().markRead(message);
    reloadTable();
    gotoPage(QStringLiteral("S300113"), {{QStringLiteral("message"), kit::wrap(message)}});
}

// The number in the question is the record's place at the moment of asking, counted from 1: row 0
// is shown as 1. A record no longer listed, or already being deleted, raises no question.
void OperationMessageListViewController::deleteRecord(const OperationMessagePtr& record) {
    const int row = int(m_records.indexOf(record));
    if (row < 0 || m_deletions.contains(record.get())) return;
    const QString question = QStringLiteral("删除第%1条预约，删除后将无法恢复，您是否确认删除？").arg(row + 1);
    const auto go = visit().guard([this, record] {
        // Checked again because the question may stay open for a while: the list can have been
        // replaced, or the same record's deletion started, before the user confirms.
        if (!m_records.contains(record) || m_deletions.contains(record.get())) return;
        ui::MixProgressHUD::show(QString());
        auto task = std::make_shared<DeleteOperationRecordTask>();
        // The entry goes in before the reload, so that cellForRow finds it and disables the
        // button. The key is a bare pointer; the reply handler's own copy of the record keeps the
        // object alive while the request runs.
        m_deletions.insert(record.get(), task);
        reloadTable();
        task->startTaskWithParams(
            {{QStringLiteral("surgeryId"), record->operationId}},
            forSession([this, record](const net::ResultPtr& result, const QVariant& reply) {
                ui::MixProgressHUD::dismiss();
                // Taking the entry out lets the reload after a failure enable the button again,
                // while the local copy keeps the task alive until this handler returns.
                const std::shared_ptr<DeleteOperationRecordTask> done = m_deletions.take(record.get());
                // Only a reply object with code and flag 0 is a deletion.
                if (net::TaskBase::codeAndFlagZero(result) && kit::isMap(reply)) {
                    ui::MixProgressHUD::showSuccess(QStringLiteral("删除成功"));
                    removeRecord(record);
                    return;
                }
                reloadTable();
                const QString message = messageOf(result);
                ui::MixProgressHUD::showError(message.isEmpty() ? QStringLiteral("删除失败") : message);
            }));
    });
    ui::VTAlertView::showAlertWithTitle(QString(), question, QStringLiteral("删除"), QStringLiteral("取消"), go, [] {});
}

// Compares pointers, so only this very object leaves the list, not another record with equal
// fields. The rows below move up by one.
void OperationMessageListViewController::removeRecord(const OperationMessagePtr& record) {
    m_records.removeAll(record);
    reloadTable();
}

// Zero and negative counts both hide the dot.
void OperationMessageListViewController::updateUnreadDot(qint64 unread) {
    if (m_redCircleView) m_redCircleView->setHidden(unread <= 0);
}

} // namespace records
