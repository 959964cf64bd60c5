#pragma once
// The queue pages by visit-card number and by department:
//
//   NewWaitingViewController    S40006  "排队候诊": a card number (the last one
//                                       queried comes back), "查询" opens the
//                                       queue (S40004) with {"cardNo"}
//   WaitingInfoViewController   S10008  "排队候诊" or the department handed over
//                                       as "title": the queue records of a card
//                                       ("cardNo", else the last card queried)
//   WaitingViewController       S40007  a hospital and a department from two
//                                       drop-down lists, then S10008 with
//                                       {"title": the department}
//
// A card number is 1 to 20 letters and digits with at least one digit; any
// other text gets "就诊卡号格式不正确" and nothing is sent.

#include "VisitRecords.h"

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"

#include <QDateTime>
#include <QPointer>
#include <memory>

namespace records {

class WaitingInfoTask;

// Whether `card` can be a visit-card number (see above).
bool isPlausibleCardNo(const QString& card);
inline QString badCardNoText() { return QStringLiteral("就诊卡号格式不正确"); }

class NewWaitingViewController : public app::PMViewController {
    Q_OBJECT
public:
    NewWaitingViewController();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void buttonClicked();
    kit::TextField* inputTextField() const { return m_inputTextField; }

private:
    QPointer<kit::TextField> m_inputTextField;
};

// A plain view holding weak references to the six labels of a queue
// record; it draws nothing of its own.
class WaitingInfoView : public kit::View {
    Q_OBJECT
public:
    using kit::View::View;

    kit::Label* nameLabel() const { return m_nameLabel; }
    void setNameLabel(kit::Label* label) { m_nameLabel = label; }
    kit::Label* deptNameLabel() const { return m_deptNameLabel; }
    void setDeptNameLabel(kit::Label* label) { m_deptNameLabel = label; }
    kit::Label* currentSeqLabel() const { return m_currentSeqLabel; }
    void setCurrentSeqLabel(kit::Label* label) { m_currentSeqLabel = label; }
    kit::Label* mySeqLabel() const { return m_mySeqLabel; }
    void setMySeqLabel(kit::Label* label) { m_mySeqLabel = label; }
    kit::Label* waitingNumLabel() const { return m_waitingNumLabel; }
    void setWaitingNumLabel(kit::Label* label) { m_waitingNumLabel = label; }
    kit::Label* waitingRoomAddressLabel() const { return m_waitingRoomAddressLabel; }
    void setWaitingRoomAddressLabel(kit::Label* label) { m_waitingRoomAddressLabel = label; }

private:
    QPointer<kit::Label> m_nameLabel, m_deptNameLabel, m_currentSeqLabel, m_mySeqLabel, m_waitingNumLabel,
        m_waitingRoomAddressLabel;
};

class WaitingInfoCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit WaitingInfoCell(const QString& reuseIdentifier);
    void setWaitingInfo(const WaitingInfoPtr& record);
    QString text() const;   // every label's text, row by row

private:
    QPointer<kit::View> m_card;
    QPointer<kit::Label> m_userNameLabel, m_userNameValue, m_deptName, m_doctorName;
    QPointer<kit::Label> m_serialNumberOfOther, m_clinicStatus;
    QPointer<kit::Label> m_honorific, m_serialNumberOfUser, m_visitingStatus;
    QPointer<kit::Label> m_clinicLocationLable;
};

class WaitingInfoViewController : public app::PMViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("WaitingInfoCell"); }

    WaitingInfoViewController();
    ~WaitingInfoViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void getTicketInfo();
    const QList<WaitingInfoPtr>& waittingInfoList() const { return m_list; }
    // When the last load started (invalid before the first).
    QDateTime lastRefreshDate() const { return m_lastRefreshDate; }
    // "<days><hours><minutes><seconds>之前更新" for the time from `start` to
    // `end`: "%d天" from one whole day on, then "%d小时", "%d分钟" and "%d秒",
    // each only when not zero. An `end` before `start` counts as no time.
    static QString getLeftTimeWithStartDate(const QDateTime& start, const QDateTime& end);
    kit::TableView* waitingInfotable() const { return m_table; }
    bool emptyStateShown() const { return m_noDataView && !m_noDataView->isHidden(); }

    int numberOfSections(kit::TableView*) override { return int(m_list.size()); }
    int numberOfRows(kit::TableView*, int) override { return 1; }
    double heightForHeader(kit::TableView*, int) override { return 10; }
    QWidget* viewForHeader(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

protected:
    void resetForNewVisit() override;

private:
    void showNoData(bool show);

    QList<WaitingInfoPtr> m_list;
    QDateTime m_lastRefreshDate;
    QPointer<kit::TableView> m_table;
    QPointer<kit::RefreshControl> m_refresh;
    QPointer<kit::View> m_noDataView;
    std::unique_ptr<WaitingInfoTask> m_task;
};

// A row of the drop-down list: its text in `nameLabel`, inset on both sides.
class DropListCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit DropListCell(const QString& reuseIdentifier);
    // Shows `text` inset by `space` on the left and on the right; the label
    // is made on first use, as wide and high as the cell is then.
    void setNameLabelText(const QString& text, float space);
    kit::Label* nameLabel() const { return m_nameLabel; }

private:
    QPointer<kit::Label> m_nameLabel;
};

class CustomDropdownList;

class CustomDropdownListDelegate {
public:
    virtual ~CustomDropdownListDelegate() = default;
    virtual void selectCell(CustomDropdownList* list, const QVariant& entry) = 0;
};

// A field showing the choice and a button opening a list of entries below
// it (40 points high closed, 240 open, over what lies below).
class CustomDropdownList : public kit::View, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit CustomDropdownList(const QRectF& frame, QWidget* parent = nullptr);
    void setDefaultTitleForPromt(const QString& prompt);
    void setCustomDropDownListDatas(const QVariantList& entries, const QString& contentKey = {});
    void setInputEnable(bool enable);
    void changeTableOpenStatu(kit::Button* button);
    void setDelegate(CustomDropdownListDelegate* delegate) { m_delegate = delegate; }

    kit::TextField* selectedContent() const { return m_selectedContent; }
    kit::Button* selectButton() const { return m_selectButton; }
    kit::TableView* listTable() const { return m_table; }
    const QVariantList& tableList() const { return m_entries; }

    int numberOfSections(kit::TableView*) override { return 1; }
    int numberOfRows(kit::TableView*, int) override { return int(m_entries.size()); }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

private:
    QString textOf(const QVariant& entry) const;

    QPointer<kit::TextField> m_selectedContent;
    QPointer<kit::Button> m_selectButton;
    QPointer<kit::TableView> m_table;
    QPointer<kit::View> m_tableBorder;
    QVariantList m_entries;
    QString m_contentKey;
    CustomDropdownListDelegate* m_delegate = nullptr;
};

class WaitingViewController : public app::PMViewController, public CustomDropdownListDelegate {
    Q_OBJECT
public:
    WaitingViewController();
    void viewDidLoad() override;
    void selectCell(CustomDropdownList* list, const QVariant& entry) override;
    void checkWaitingInfo();

    CustomDropdownList* hospitalTable() const { return m_hospitalTable; }
    CustomDropdownList* departmentTable() const { return m_departmentTable; }

private:
    QPointer<CustomDropdownList> m_hospitalTable;
    QPointer<CustomDropdownList> m_departmentTable;
    QVariant m_selectedHospitalValue;
    QVariant m_selectedDepatartmentValue;
};

} // namespace records
