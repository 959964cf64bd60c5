/*
 * Shows one code field with a resend countdown and hands the typed code to a block supplied by the
 * opening page; whether the code is right is decided there. viewWillAppear takes the number and
 * the block from the parameters and starts the count. The footer holds two views in the same
 * place, the remaining seconds and the resend button, and the count switches between them. The
 * timer and the way back are tied to the current visit, so neither acts on a later one.
 */
#include "CommonCheckCodeViewController.h"

#include "AccountForm.h"

#include "net/VerifyCodeTask.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "ui/Theme.h"

namespace {

const QString kCheckCodeCellId = QStringLiteral("checkCodeCell");

} // namespace

CommonCheckCodeViewController::CommonCheckCodeViewController() = default;

// The timer repeats until it is invalidated, so it is stopped here instead of being left to its
// next tick.
CommonCheckCodeViewController::~CommonCheckCodeViewController() { stopTimer(); }

void CommonCheckCodeViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("验证手机"));

    m_tableView = new kit::TableView(QRectF(0, ui::theme::kTopBarHeight, 320, 568 - ui::theme::kTopBarHeight), kit::TableView::Style::Plain);
    view()->addSubview(m_tableView);
    m_tableView->setBackgroundColor(ui::theme::formBackground());
    m_tableView->setScrollEnabled(false);
    m_tableView->setAllowsSelection(false);
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);

    auto* header = new kit::View(QRectF(0, 0, 320, 30));
    m_tipsLabel = new kit::Label(QRectF(0, 0, 320, 30));
    header->addSubview(m_tipsLabel);
    m_tipsLabel->setTextAlignment(Qt::AlignCenter);
    m_tipsLabel->setFont(ui::theme::smallFont());
    m_tipsLabel->setTextColor(ui::theme::hintText());
    m_tipsLabel->setText(QStringLiteral("已发送短信验证码！"));
    m_tableView->setTableHeaderView(header);

    // Created without a parent: cellForRow puts it into the table's row.
    m_codeField = new kit::TextField(QRectF(15, 0, 290, 44));
    m_codeField->setPlaceholder(QStringLiteral("请输入验证码"));
    m_codeField->setClearButtonMode(kit::ViewMode::WhileEditing);
    m_codeField->setSecureTextEntry(true);
    m_codeField->setFont(ui::theme::bodyFont());

    auto* footer = new kit::View(QRectF(0, 0, 320, 120));
    m_submitButton = new kit::Button(QRectF(15, 20, 290, 44));
    footer->addSubview(m_submitButton);
    m_submitButton->setTitle(QStringLiteral("提  交"));
    m_submitButton->setTitleColor(Qt::white);
    m_submitButton->setTitleFont(ui::theme::mainButtonFont());
    m_submitButton->setBackgroundColor(ui::theme::accent());
    m_submitButton->setCornerRadius(4);
    m_submitButton->addAction(kit::ControlEvent::TouchUpInside, [this] { submitButtonClicked(); });

    m_countingView = new kit::View(QRectF(60, 74, 200, 30));
    footer->addSubview(m_countingView);
    m_countLabel = new kit::Label(QRectF(0, 0, 96, 30));
    m_countingView->addSubview(m_countLabel);
    m_countLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_countLabel->setFont(ui::theme::smallFont());
    m_countLabel->setTextColor(ui::theme::accent());
    auto* after = new kit::Label(QRectF(98, 0, 102, 30));
    m_countingView->addSubview(after);
    after->setFont(ui::theme::smallFont());
    after->setTextColor(ui::theme::hintText());
    after->setText(QStringLiteral("后重新发送"));

    // Has the same frame as m_countingView, so one of the two must be hidden at any time.
    m_resendView = new kit::View(QRectF(60, 74, 200, 30));
    footer->addSubview(m_resendView);
    auto* resend = new kit::Button(QRectF(50, 0, 100, 30));
    m_resendView->addSubview(resend);
    resend->setTitle(QStringLiteral("重发短信"));
    resend->setTitleColor(ui::theme::accent());
    resend->setTitleFont(ui::theme::smallFont());
    // Underlines a copy of the title's current font, which keeps its size and family; without a
    // label the plain font stays.
    if (kit::Label* title = resend->titleLabel()) {
        QFont font = title->font();
        font.setUnderline(true);
        resend->setTitleFont(font);
    }
    resend->addAction(kit::ControlEvent::TouchUpInside, [this] { resendButtonClicked(); });
    m_resendButton = resend;
    m_resendView->setHidden(true);
    m_tableView->setTableFooterView(footer);

    m_tableView->registerCell(kCheckCodeCellId, [] {
        auto* cell = new kit::TableViewCell(kit::TableViewCell::Style::Default, kCheckCodeCellId);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        return cell;
    });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

kit::TableViewCell* CommonCheckCodeViewController::cellForRow(kit::TableView* table, const kit::IndexPath&) {
    kit::TableViewCell* cell = table->dequeueReusableCell(kCheckCodeCellId);
    // The page owns a single field and moves it to whichever cell the table hands out, so the
    // typed text survives a reload. A cell that already holds it is left alone.
    if (m_codeField && m_codeField->parentWidget() != cell->contentView()) cell->contentView()->addSubview(m_codeField);
    return cell;
}

QWidget* CommonCheckCodeViewController::viewForHeader(kit::TableView*, int) {
    auto* header = new kit::View(QRectF(0, 0, 320, 8));
    header->setBackgroundColor(ui::theme::formBackground());
    return header;
}

QWidget* CommonCheckCodeViewController::viewForFooter(kit::TableView*, int) {
    auto* line = new kit::View(QRectF(0, 0, 320, 1));
    line->setBackgroundColor(ui::theme::fieldPanelBorder());
    // A soft shadow under the line lifts the field's row off the page.
    line->setShadow(Qt::black, 3, QPointF(0, 1), 0.2);
    return line;
}

void CommonCheckCodeViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Only a push with parameters sets the page up. On any other appearance the number, the block
    // and a running count stay as they were.
    if (!isPush() || parameters().isEmpty()) return;
    if (parameters().contains(QStringLiteral("mobile"))) {
        m_mobile = parameters().value(QStringLiteral("mobile")).toString();
        // A number of another length leaves the general tip in place, but the count still starts.
        if (m_mobile.size() == 11) setTipMobile(m_mobile);
        startGetCodeCounting();
    }
    // A missing or unusable block does not overwrite the one already held. The page does not own
    // it: submitButtonClicked has to lock it before use.
    if (auto block = kit::unwrapBlock(parameters().value(QStringLiteral("submitBlock")))) m_submitCodeBlock = block;
}

// Has to run before viewWillAppear reads the parameters, since it would otherwise wipe the new
// number and block. The timer is not touched here; visitDidEnd stops it.
void CommonCheckCodeViewController::resetForNewVisit() {
    m_mobile.clear();
    m_submitCodeBlock.reset();
    m_tipsLabel->setText(QStringLiteral("已发送短信验证码！"));
    m_codeField->setText(QString());
    m_currentSeconds = 0;
    m_countLabel->setText(QString());
    m_countingView->setHidden(false);
    m_resendView->setHidden(true);
}

void CommonCheckCodeViewController::visitDidEnd() { stopTimer(); }

void CommonCheckCodeViewController::setTipMobile(const QString& mobile) {
    m_tipsLabel->setText(QStringLiteral("已经向 %1 发送了短信验证码！").arg(account::maskedMobile(mobile, QStringLiteral(" **** "))));
}

// Can be called with no timer or twice in a row, as the destructor, the end of a visit, a restart
// and the end of the count all do so independently.
void CommonCheckCodeViewController::stopTimer() {
    if (m_getCodeTimer && m_getCodeTimer->isValid()) m_getCodeTimer->invalidate();
    m_getCodeTimer.reset();
}

void CommonCheckCodeViewController::startGetCodeCounting() {
    // Two running timers would both lower m_currentSeconds, so the old one ends before a new count
    // begins.
    stopTimer();
    m_currentSeconds = 60;
    // Written at once because the first tick comes a second later.
    m_countLabel->setText(QStringLiteral("%1 秒").arg(m_currentSeconds));
    m_countingView->setHidden(false);
    m_resendView->setHidden(true);
    // The token belongs to the visit, not to the page's lifetime: a page object that outlives the
    // visit must not go on counting. A tick that finds the visit over invalidates its own timer.
    const kit::Lifetime::Token visitGoesOn = visit().token();
    m_getCodeTimer = kit::Timer::scheduled(1.0, true, [visitGoesOn, this](kit::Timer& timer) {
        if (visitGoesOn) countingGetCode();
        else timer.invalidate();
    });
}

void CommonCheckCodeViewController::countingGetCode() {
    // From 60, the first tick shows 59 and the 59th shows 1; the 60th reaches 0, stops the timer
    // and brings up the resend button.
    --m_currentSeconds;
    if (m_currentSeconds > 0) {
        m_countLabel->setText(QStringLiteral("%1 秒").arg(m_currentSeconds));
        return;
    }
    stopTimer();
    m_countingView->setHidden(true);
    m_resendView->setHidden(false);
}

void CommonCheckCodeViewController::resendButtonClicked() {
    // "重发短信" waits for the answer: a second tap sends no second code.
    auto task = std::make_shared<net::VerifyCodeTask>();
    task->verifyCodeTaskWithParams({{QStringLiteral("mobile"), m_mobile}, {QStringLiteral("type"), 3}},
                                   busyUntilReply(m_resendButton, [this, task](const net::ResultPtr& result, const QVariant&) {
                                       if (account::succeeded(result)) {
                                           ui::MixProgressHUD::showSuccess(QStringLiteral("重新发送验证码成功"));
                                           // The count restarts only after a success; after a
                                           // failure the resend button stays visible for another
                                           // try.
                                           startGetCodeCounting();
                                       } else {
                                           account::showFailure(result, QStringLiteral("手机验证码发送失败"));
                                       }
                                   }));
}

// The text goes to the block as typed, even when empty. The second argument is a callable with
// which the block can leave this page; it ignores its arguments and returns an empty value.
void CommonCheckCodeViewController::submitButtonClicked() {
    m_codeField->resignFirstResponder();
    // If the block no longer exists, the tap does nothing beyond closing the keyboard. The locked
    // pointer keeps it alive during the call.
    const auto block = m_submitCodeBlock.lock();
    if (!block) return;
    // The opener's answer returns from this page only within this visit,
    // and only while the page is on top.
    const QVariant done = kit::wrapBlock(visit().guard([this](const QVariantList&) {
        gotoBackPage();
        return QVariant();
    }));
    (*block)({m_codeField->text(), done});
}
