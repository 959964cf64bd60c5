#pragma once
// The self-test questionnaire (S10009): for the symptom picked on the
// symptom page, one yes/no question after another on a card; the back-end
// picks each next question from the answer until it answers with advice,
// which opens the result (S10010, back to the body map).

#include "Diagnose.h"
#include "SelfTestView.h"

#include "app/PMViewController.h"

#include <QList>
#include <QPointer>
#include <memory>

namespace triage {

class DiagnoseTask;
class DiagnoseChooseTask;

class SelfTestViewController : public app::PMViewController, public SelfTestViewDelegate {
    Q_OBJECT
public:
    SelfTestViewController();
    ~SelfTestViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The questions shown so far; the last is on screen.
    const QList<DiagnosePtr>& diagnoseStack() const { return m_diagnoseStack; }
    SelfTestView* curTestView() const { return m_curTestView; }
    SelfTestView* nextTestView() const { return m_nextTestView; }
    bool isAnimating() const { return m_bAnimating; }

    void selfTestViewDidTapBtnYesOrNO(SelfTestView* view, bool yes) override;

protected:
    void resetForNewVisit() override;
    void visitDidEnd() override;

private:
    void loadDiagnose();
    void clearData();
    void loadDiagnoseChoose(bool yes);
    void reloadDiagnoseChoose(const DiagnosePtr& node);
    void changeNextTestView();
    void finishCardChange();
    void showNode(SelfTestView* card, const DiagnosePtr& node);

    std::unique_ptr<DiagnoseTask> m_diagnoseTask;
    std::unique_ptr<DiagnoseChooseTask> m_diagnoseChooseTask;
    QList<DiagnosePtr> m_diagnoseStack;
    QPointer<SelfTestView> m_curTestView;
    QPointer<SelfTestView> m_nextTestView;
    bool m_bAnimating = false;
};

} // namespace triage
