#pragma once
// The shared SMS-code page (S90000, title "验证手机"): the opener has had a
// code sent to "mobile" and hands a "submitBlock"; the page shows where the
// code went, offers a resend after 60 seconds and passes the typed code to
// the block with a completion that returns from the page. It judges no code
// itself.
//
// submitBlock: a kit::Block called with {code (text), done (a kit::Block
// taking no arguments)}.

#include "app/PMViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include "kit/foundation/Value.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

class CommonCheckCodeViewController : public app::PMViewController,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate {
    Q_OBJECT
public:
    CommonCheckCodeViewController();
    ~CommonCheckCodeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    QString mobile() const { return m_mobile; }
    int currentSeconds() const { return m_currentSeconds; }
    kit::TableView* tableView() const { return m_tableView; }
    kit::Label* tipsLabel() const { return m_tipsLabel; }
    kit::TextField* codeField() const { return m_codeField; }
    kit::Button* submitButton() const { return m_submitButton; }
    kit::View* countingView() const { return m_countingView; }
    kit::View* resendView() const { return m_resendView; }

    void setTipMobile(const QString& mobile);
    void startGetCodeCounting();
    void countingGetCode();
    void resendButtonClicked();
    void submitButtonClicked();

    int numberOfRows(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath&) override;
    double heightForRow(kit::TableView*, const kit::IndexPath&) override { return 44; }
    double heightForHeader(kit::TableView*, int) override { return 8; }
    double heightForFooter(kit::TableView*, int) override { return 1; }
    QWidget* viewForHeader(kit::TableView*, int) override;
    QWidget* viewForFooter(kit::TableView*, int) override;

protected:
    // A new opening is for a new code: the number, its tip, the typed code
    // and the countdown of the last one go.
    void resetForNewVisit() override;
    void visitDidEnd() override;

private:
    void stopTimer();

    QString m_mobile;
    // Not owned: the parameters hold the block.
    std::weak_ptr<kit::Block> m_submitCodeBlock;
    int m_currentSeconds = 0;
    std::shared_ptr<kit::Timer> m_getCodeTimer;
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::Label> m_tipsLabel;
    QPointer<kit::TextField> m_codeField;
    QPointer<kit::Button> m_submitButton;
    QPointer<kit::View> m_countingView;
    QPointer<kit::Label> m_countLabel;
    QPointer<kit::View> m_resendView;
    QPointer<kit::Button> m_resendButton;
};
