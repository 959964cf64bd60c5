#pragma once
// Surgery records and messages (S300112): the surgery appointments of one
// patient and visit card (from the card check: "contactId", "cardNo"), each
// deletable, and the surgery notices this device received for the signed-in
// user, read from the push-message store. Two buttons at the top switch the
// list; the title names the list shown ("手术预约" or "手术消息").
//
// Notices are stored by the push client for their owner; this page only
// shows the store's list (shown again when a notice arrives), marks read and
// opens a message's detail.

#include "VisitRecords.h"

#include "app/PMViewController.h"
#include "push/PushMessage.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <vector>

namespace records {

class OperationRecordCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit OperationRecordCell(const QString& reuseIdentifier);
    void setRecord(const OperationMessagePtr& record);
    kit::Button* deleteBtn() const { return m_deleteBtn; }
    OperationMessagePtr record() const { return m_record; }

private:
    OperationMessagePtr m_record;
    QPointer<kit::Label> m_nameLabel;
    QPointer<kit::Label> m_operationNameLabel;
    QPointer<kit::Label> m_timeLabel;
    QPointer<kit::Label> m_statusLabel;
    QPointer<kit::Button> m_deleteBtn;
};

class OperationMessageCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit OperationMessageCell(const QString& reuseIdentifier);
    void setPushMessage(const std::shared_ptr<PushMessage>& message);
    kit::View* redCircleView() const { return m_redCircleView; }

private:
    QPointer<kit::Label> m_titleLabel;
    QPointer<kit::Label> m_timeLabel;
    QPointer<kit::View> m_redCircleView;
};

class OperationMessageListViewController : public app::PMViewController,
                                           public kit::TableViewDataSource,
                                           public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString recordsTitle() { return QStringLiteral("手术预约"); }
    static QString messagesTitle() { return QStringLiteral("手术消息"); }
    static QString recordCellId() { return QStringLiteral("operationRecordCellID"); }
    static QString messageCellId() { return QStringLiteral("operationMessageCellID"); }

    OperationMessageListViewController();
    ~OperationMessageListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getOperationList();
    void reloadList(const QList<OperationMessagePtr>& list);
    void leftBtnClick();
    void rightBtnClick();
    // Asks before deleting the record of that row.
    void deleteRecord(const OperationMessagePtr& record);

    bool showsMessages() const { return title() == messagesTitle(); }
    const QList<OperationMessagePtr>& operationMessages() const { return m_records; }
    kit::TableView* tableView() const { return m_tableView; }
    kit::Button* leftBtn() const { return m_leftBtn; }
    kit::Button* rightBtn() const { return m_rightBtn; }
    kit::View* redCircleView() const { return m_redCircleView; }
    bool emptyRecordsShown() const { return m_backgroundView && !m_backgroundView->isHidden(); }

    int numberOfSections(kit::TableView*) override { return 1; }
    int numberOfRows(kit::TableView*, int) override;
    double heightForRow(kit::TableView*, const kit::IndexPath&) override { return showsMessages() ? 80 : 170; }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

protected:
    void resetForNewVisit() override;

private:
    void switchTo(bool messages);
    void showTableOrEmpty();
    void reloadTable();
    void updateUnreadDot(qint64 unread);
    void removeRecord(const OperationMessagePtr& record);

    QString m_contactId;
    QString m_cardNo;
    QList<OperationMessagePtr> m_records;
    QList<std::shared_ptr<PushMessage>> m_messages;   // the store's list at the last reload
    bool m_recordsEmpty = false;   // the last load brought no record
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::Button> m_leftBtn;
    QPointer<kit::Button> m_rightBtn;
    QPointer<kit::View> m_redCircleView;
    QPointer<kit::View> m_backgroundView;
    std::unique_ptr<GetOperationRecordListTask> m_listTask;
    // One task a deletion: a second deletion never cancels the first.
    QHash<const OperationMessage*, std::shared_ptr<DeleteOperationRecordTask>> m_deletions;
    std::vector<kit::ObserverToken> m_observers;
    int m_unreadObserver = -1;
};

} // namespace records
