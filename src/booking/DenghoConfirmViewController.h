#pragma once
// The same-day confirm screen ("挂号信息"): the patient, the pay channel,
// the time section, the visit type and its extra entries, over the order
// summary; "确定" submits the same-day order at once (no SMS step) and
// S10033 follows. It starts without a patient every time it is opened.
// The order's pay mode is the chosen visit type's, asked at "确定" (online
// for a type paid online, or left to the patient while a pay channel is
// offered; at the hospital otherwise).
//
// Reads the page parameter "shiftCaseId"; the department, doctor and
// schedule come from the booking selection the doctor page wrote.

#include "ConfirmScreenBase.h"

#include "kit/ui/Label.h"

#include <memory>

class SubmitOrderTask;

namespace booking {

class DenghoConfirmViewController : public ConfirmScreenBase {
    Q_OBJECT
public:
    DenghoConfirmViewController();
    ~DenghoConfirmViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::Label* tipLabel() const { return m_tipLabel; }
    // The booking rules of the chosen department and doctor (S10046).
    void rightBtnClicked();

protected:
    void btnConfirmClicked() override;
    double layoutBelowTable(double tableBottom) override;

private:
    void loadOrderConfig();
    void buildRows(const OrderResultPtr& config);
    void submit();

    std::unique_ptr<SubmitOrderTask> m_submitOrderTask;
    std::unique_ptr<SubmitOrderTask> m_payTypeTask;
    QPointer<kit::Label> m_tipLabel;
};

} // namespace booking
