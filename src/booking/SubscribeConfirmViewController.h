#pragma once
// The appointment confirm screen (S10041, "预约信息"): the patient (the
// account's default one at first), the time section, the visit type, the
// pay option when the visit type lets the patient choose, and the visit
// type's extra entries, over the order summary. "确定" checks the typed
// entries, settles the pay mode, has the patient confirm with an SMS code
// (S10056) and submits; S10055 follows for online payment, S10021 for
// payment at the hospital.
//
// Reads the page parameter "shiftCaseId"; everything else comes from the
// booking selection the doctor page wrote.

#include "ConfirmScreenBase.h"

#include <QVariantMap>
#include <memory>

class SubmitOrderTask;

namespace patients {
class QueryContactsTask;
}

namespace booking {

class SubscribeConfirmViewController : public ConfirmScreenBase {
    Q_OBJECT
public:
    SubscribeConfirmViewController();
    ~SubscribeConfirmViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const QList<session::ContactPtr>& contacts() const { return m_contacts; }

protected:
    void btnConfirmClicked() override;

private:
    void loadContacts();
    void loadOrderConfig();
    void buildRows(const OrderResultPtr& config);
    // Asks the visit type's pay mode; "确定" takes no taps meanwhile. With
    // `thenConfirm` (a tap on "确定" before it was known) the order goes on
    // once it is.
    void queryPayType(bool thenConfirm = false);
    // Settles the pay mode: 2 becomes 0 or 1 by the pay option.
    void settlePayMode();
    void openSmsStep(bool online);
    // Submits the order with its code; `done` (a block, may be invalid) is
    // called when the reply has come.
    void submit(const QVariantMap& order, bool online, const QVariant& done);
    void orderPlaced(const OrderSuccessInfoPtr& info, bool toPay, const OrderResultPtr& config);

    QList<session::ContactPtr> m_contacts;
    std::unique_ptr<patients::QueryContactsTask> m_contactsTask;
    std::unique_ptr<SubmitOrderTask> m_submitOrderTask;
    std::unique_ptr<SubmitOrderTask> m_payTypeTask;
    // Whether the pay mode of this order configuration has been answered.
    bool m_payModeKnown = false;
    // The submission block handed to the SMS page; the page holds it only
    // through its parameters.
    QVariant m_submitBlock;
};

} // namespace booking
