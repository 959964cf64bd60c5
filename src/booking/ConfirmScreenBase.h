#pragma once
// What the two confirm screens (appointment S10041, same-day) share: the
// summary panel, the rows (fixed rows that open a picker, then one row per
// extra entry of the chosen visit type), the typed entries and their
// patterns, the refresh of panel and table, the confirm button with one
// submission at a time, and the keyboard. Each screen builds its own fixed
// rows and runs its own loading and confirm steps.

#include "ConfirmInfo.h"
#include "OrderResult.h"
#include "OrderSuccessInfo.h"

#include "SubInfoView.h"

#include "app/PMViewController.h"
#include "net/Result.h"
#include "session/Contact.h"
#include "session/RequireConfig.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class OrderResultTask;

namespace booking {

class MyOrdersTask;

class ConfirmScreenBase : public app::PMViewController,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public kit::TextFieldDelegate {
    Q_OBJECT
public:
    ConfirmScreenBase();
    ~ConfirmScreenBase() override;
    ConfirmScreenBase(const ConfirmScreenBase&) = delete;
    ConfirmScreenBase& operator=(const ConfirmScreenBase&) = delete;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    OrderResultPtr orderResult() const { return m_orderResult; }
    session::ContactPtr lastSelectedContact() const { return m_lastSelectedContact; }
    const QList<ConfirmInfoPtr>& confirmAry() const { return m_confirmAry; }
    SubInfoView* subInfoView() const { return m_subInfoView; }
    kit::TableView* subConfirmTable() const { return m_subConfirmTable; }
    kit::Button* btnConfirm() const { return m_btnConfirm; }
    kit::ScrollView* scrollView() const { return m_scrollView; }
    // A submission is on its way: the confirm button is off until its reply.
    // A submission is on its way ("确定" takes no taps).
    bool isSubmitting() const;

    // The text of a fixed row and of an extra entry's row.
    static QString rowText(const ConfirmInfo& row);
    static QString entryRowText(const session::RequiredEntry& entry);

    // Table.
    int numberOfRows(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath&) override { return kRowHeight; }
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void scrollViewWillBeginDragging(kit::ScrollView*) override;

    // Typed entries.
    bool textFieldShouldReturn(kit::TextField* field) override;
    void textFieldDidEndEditing(kit::TextField* field) override;

    static constexpr double kRowHeight = 55;

protected:
    // The confirm button was tapped (not while a submission is on its way).
    virtual void btnConfirmClicked() = 0;
    // Lays what sits below the table (the same-day tip) and answers the
    // bottom of the content.
    virtual double layoutBelowTable(double tableBottom) { return tableBottom; }

    // Building the fixed rows.
    enum class Preselect {
        // The first option of the first entry, when that entry is a choice;
        // the first visit type the server marks wins.
        FirstEntryOfType,
        // The first option of every choice entry, each option linked to the
        // entry it fills; the last visit type the server marks wins.
        EveryChoiceEntry,
    };
    void addRow(const QString& title, const QString& pageId, const QVariantMap& params, ConfirmType type);
    void addContactRow();
    // From the first section with an id; chooses it when nothing is chosen.
    void addTimeSectionRow();
    // Chooses a visit type either way; the row only when some type has entries.
    void addVisitTypeRow(Preselect preselect);
    // The extra entries of the chosen visit type.
    static QList<session::RequiredEntryPtr> chosenEntries();

    // Loads the order configuration of the page's "shiftCaseId" for the
    // chosen patient (the same-day path for the same-day screen), when both
    // are there. A configuration goes to `loaded` with the patient it is
    // for; a failure shows its text after half a second; either way without
    // a configuration the chosen patient is dropped.
    void loadOrderConfig(bool sameDay, std::function<void(const OrderResultPtr&)> loaded);

    // Panel, entry values filled through options, table and button.
    void refresh();
    // Ends editing and checks every typed entry against its pattern; shows
    // "请填写正确的%@" at the first that fails.
    bool typedEntriesPass();
    // The envelope's message, else `fixedText` unless the request was
    // cancelled, after `delay` seconds.
    static void showFailure(const net::ResultPtr& result, const QString& fixedText, double delay);
    // A submission failed. When the back-end refused it as a second booking
    // of the chosen patient for the chosen session, the booking exists (a
    // dropped submission the network stack sent again made it): the
    // patient's orders are read and that live order goes to `booked` as the
    // submission's answer would have come. Otherwise, or when no such order
    // is found, the failure's message ("下单失败" without one) after 0.3 s.
    void submissionFailed(const net::ResultPtr& result, std::function<void(const OrderSuccessInfoPtr&)> booked);

    OrderResultPtr m_orderResult;
    session::ContactPtr m_lastSelectedContact;
    QList<ConfirmInfoPtr> m_confirmAry;
    double m_originY = 64;
    double m_pageHeight = 568;

private:
    std::unique_ptr<OrderResultTask> m_orderResultTask;
    std::unique_ptr<MyOrdersTask> m_ordersTask;

    void keyboardWillShow();
    void keyboardWillHide();
    double restingScrollHeight() const;
    void scrollToEnd(bool animated);

    QPointer<kit::ScrollView> m_scrollView;
    QPointer<SubInfoView> m_subInfoView;
    QPointer<kit::TableView> m_subConfirmTable;
    QPointer<kit::Button> m_btnConfirm;
    bool m_buttonPlaced = false;
    // A new booking opens at the top, its summary in view, until the
    // patient chooses, types or scrolls.
    bool m_openingAtTop = false;
    QList<kit::ObserverId> m_keyboardObservers;
};

} // namespace booking
