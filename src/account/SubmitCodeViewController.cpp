/*
 * Checks the SMS code of a registration and carries it on to the next page. Each appearance takes
 * the number from the page's parameters if given, empties the field and restarts the countdown,
 * which is handed resendCode. A code of the right form goes to the check task, and success opens
 * S10020 with the incoming parameters plus the code.
 */
#include "SubmitCodeViewController.h"

#include "AccountForm.h"
#include "CheckRegisterCodeTask.h"

#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/VTTimerActionView.h"
#include "util/StringValidate.h"

#include "kit/ui/Label.h"
#include "kit/ui/TextEdit.h"

SubmitCodeViewController::SubmitCodeViewController() = default;

SubmitCodeViewController::~SubmitCodeViewController() = default;

void SubmitCodeViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("注册"));

    m_lblTips = account::makeTip(view(), QRectF(15, 74, 290, 30));

    m_tfCheckCode = account::makeField(view(), QRectF(15, 108, 290, 42), QStringLiteral("请输入验证码"), false,
                                       kit::KeyboardType::NumberPad);
    m_tfCheckCode->setDelegate(this);
    m_submitButton = account::makeBigButton(view(), QRectF(15, 166, 290, 44), QStringLiteral("提交验证码"),
                                            [this] { submitCodeBtnClicked(); });

    m_resendActionView = account::makeResendCountdown(view(), QRectF(15, 216, 290, 64));
}

void SubmitCodeViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // An appearance without a number keeps the one already held; only resetForNewVisit clears it.
    if (parameters().contains(QStringLiteral("mobile"))) {
        m_mobile = parameters().value(QStringLiteral("mobile")).toString();
        m_lblTips->setText(QStringLiteral("已经向%1发送了短信验证码").arg(account::maskedMobile(m_mobile)));
    }
    m_tfCheckCode->setText(QString());
    // Appearing restarts the countdown; the code itself went out from S10018.
    m_resendActionView->reSet();
    m_resendActionView->runWithAction(visit().guard([this] { resendCode(); }));
}

void SubmitCodeViewController::resetForNewVisit() {
    // The number and its tip are the new opening's (none when it names none).
    m_mobile.clear();
    m_lblTips->setText(QString());
}

// Ends the countdown that viewWillAppear started, which could otherwise run on after the visit.
void SubmitCodeViewController::visitDidEnd() { m_resendActionView->stopActionTimer(); }

// Uses the same number and type as the check in submitCodeBtnClicked; keep the two requests in
// step.
void SubmitCodeViewController::resendCode() {
    session::UserCenter::shareCenter().sendCheckCodeParams(
        {{QStringLiteral("mobile"), m_mobile}, {QStringLiteral("type"), 1}},
        busyUntilReply(m_resendActionView, [this](const net::ResultPtr& result) {
            if (account::succeeded(result)) ui::MixProgressHUD::showSuccess(QStringLiteral("重发短信成功"));
            else account::showFailureLater(*this, result, QStringLiteral("获取验证码失败"), 0.3);
        }));
}

void SubmitCodeViewController::submitCodeBtnClicked() {
    m_tfCheckCode->resignFirstResponder();
    const QString code = m_tfCheckCode->text();
    // The field limits length only, so short or non-digit input is stopped here, before a request
    // is made.
    if (!util::StringValidate::regexMatch(code, QStringLiteral("[0-9]{6}"))) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入6位数字组成的验证码"));
        return;
    }
    // Made at the first submission and reused for later ones.
    if (!m_checkTask) m_checkTask = std::make_unique<CheckRegisterCodeTask>();
    m_checkTask->startTaskWithParams(
        {{QStringLiteral("mobile"), m_mobile}, {QStringLiteral("checkCode"), code}, {QStringLiteral("type"), 1}},
        busyUntilReply(m_submitButton, [this, code](const net::ResultPtr& result, const QVariant&) {
            if (account::succeeded(result)) {
                // A copy, so whatever this page was opened with travels on. The code added is the
                // one submitted, even if the field has changed since.
                QVariantMap next = parameters();
                next.insert(QStringLiteral("verifyCode"), code);
                gotoPage(QStringLiteral("S10020"), next);
                return;
            }
            // A check cancelled by leaving the page says nothing.
            account::showFailure(result, QStringLiteral("验证码错误"));
        }));
}

bool SubmitCodeViewController::textFieldShouldChange(kit::TextField* field, const kit::TextRange& range,
                                                     const QString& replacement) {
    // A line break passes before the length test; with six digits typed it would count as a
    // seventh character and be refused.
    if (replacement.contains(u'\n')) return true;
    // Measures the text as it would be after the edit: replacing one of six digits is allowed,
    // adding a seventh is not.
    return kit::TextEdit::apply(field->text(), range, replacement).size() <= 6;
}
