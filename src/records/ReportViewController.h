#pragma once
// The report query by card number (S10007, "检验报告"): a visit-card number
// and the patient's name, checked here and kept on the device for the signed-in
// account's next visit, open the lab report list (S10024) for that card and name.

#include "app/PMViewController.h"

#include "kit/ui/TextField.h"

#include <QPointer>

namespace records {

class ReportViewController : public app::PMViewController {
    Q_OBJECT
public:
    ReportViewController();
    ~ReportViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void checkReportInfo();
    kit::TextField* inputTextField() const { return m_inputTextField; }
    kit::TextField* personName() const { return m_personName; }

protected:
    void resetForNewVisit() override;

private:
    QPointer<kit::TextField> m_inputTextField;
    QPointer<kit::TextField> m_personName;
};

} // namespace records
