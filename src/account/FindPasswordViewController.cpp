/*
 * Takes a mobile number, has a code sent to it, checks the code typed into the same field and
 * passes both on to the reset page. A tap enters getVerificationCode(), which picks requestCode()
 * or checkCode(); an accepted request runs showCodePhase() and then resendMessage(), which hands
 * resendCode() to the countdown view. m_mobile carries the number from one phase to the other,
 * because the field is emptied to take the code. Each appearance starts over with the number, and
 * leaving the page stops the countdown.
 */
#include "FindPasswordViewController.h"

#include "AccountForm.h"
#include "CheckVerifictionCodeTask.h"
#include "PwdVerifyCodeTask.h"

#include "ui/MixProgressHUD.h"
#include "ui/VTTimerActionView.h"
#include "util/StringUtils.h"

#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextEdit.h"

#include <memory>

void FindPasswordViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("找回密码"));

    m_tipsLabel = account::makeTip(view(), QRectF(15, 74, 290, 30));

    m_textFiled = account::makeField(view(), QRectF(15, 108, 290, 42), QStringLiteral("手机号码"), false,
                                     kit::KeyboardType::NumberPad);
    // The delegate is what applies the six-character limit of the code phase, in
    // textFieldShouldChange().
    m_textFiled->setDelegate(this);
    m_button = account::makeBigButton(view(), QRectF(15, 166, 290, 44), QStringLiteral("获取验证码"),
                                      [this] { getVerificationCode(); });

    m_resendActionView = account::makeResendCountdown(view(), QRectF(15, 216, 290, 64));
    // Hidden until a code has been sent; resendMessage() shows it.
    m_resendActionView->setHidden(true);
}

void FindPasswordViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Coming back from the reset page also lands here, so a new code has to be requested before
    // one can be checked.
    reSetViews();
}

void FindPasswordViewController::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    m_resendActionView->stopActionTimer();
    m_resendActionView->setHidden(true);
}

void FindPasswordViewController::goBack() {
    app::PMViewController::goBack();
    kit::Keyboard::endEditing();
}

namespace {

// A resting button is drawn faded.
void setButtonEnabled(kit::Button* button, bool enabled) {
    button->setEnabled(enabled);
    button->setAlpha(enabled ? 1.0 : 0.5);
}

} // namespace

void FindPasswordViewController::reSetViews() {
    m_tipsLabel->setText(QString());
    m_textFiled->setPlaceholder(QStringLiteral("手机号码"));
    m_textFiled->setText(QString());
    // Tag, title and placeholder must change together: the tag alone decides what a tap does,
    // while the other two tell the user. showCodePhase() is the counterpart.
    m_button->setTag(0);
    m_button->setTitle(QStringLiteral("获取验证码"));
    setButtonEnabled(m_button, true);
}

void FindPasswordViewController::getVerificationCode() {
    m_textFiled->resignFirstResponder();
    if (m_button->tag() == 0) requestCode();
    else checkCode();
}

void FindPasswordViewController::requestCode() {
    const QString mobile = m_textFiled->text();
    if (mobile.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入您的手机号码"));
        return;
    }
    if (!util::StringUtils::isValidateMobile(mobile)) {
        ui::MixProgressHUD::showError(QStringLiteral("手机号码格式不正确"));
        return;
    }
    auto task = std::make_shared<PwdVerifyCodeTask>();
    task->pwdVerifyCodeTaskWithParams(
        {{QStringLiteral("mobile"), mobile}, {QStringLiteral("type"), QStringLiteral("2")}},
        busyUntilReply(m_button, [this, task, mobile](const net::ResultPtr& result, const QVariant&) {
            // Kept from the request, not read from the field again: the tip, resendCode() and
            // checkCode() all need the number this request was made for.
            m_mobile = mobile;
            // Enabled ahead of the branches so that the too-often case below can still switch it
            // off.
            setButtonEnabled(m_button, true);
            if (account::succeeded(result)) {
                showCodePhase();
                resendMessage();
            } else if (result && result->codeValue() == 0 && result->flagValue() == 2) {
                // Asked too often: the button rests until the page shows again.
                ui::MixProgressHUD::showError(QStringLiteral("您获取验证码过于频繁，请请稍后重发"));
                setButtonEnabled(m_button, false);
            } else {
                account::showFailure(result, QStringLiteral("手机验证码发送失败"));
            }
        }));
}

void FindPasswordViewController::showCodePhase() {
    m_tipsLabel->setText(QStringLiteral("已经向 %1 发送了短信验证码").arg(account::maskedMobile(m_mobile)));
    m_textFiled->setText(QString());
    m_textFiled->setPlaceholder(QStringLiteral("手机验证码"));
    m_button->setTitle(QStringLiteral("提交验证码"));
    m_button->setTag(1);
}

void FindPasswordViewController::resendMessage() {
    // The countdown is put back to its start before it is shown and run, since an earlier visit
    // may have stopped it partway.
    m_resendActionView->reSet();
    m_resendActionView->setHidden(false);
    m_resendActionView->runWithAction(visit().guard([this] { resendCode(); }));
}

void FindPasswordViewController::resendCode() {
    auto task = std::make_shared<PwdVerifyCodeTask>();
    // The number comes from m_mobile because the field now belongs to the code.
    task->pwdVerifyCodeTaskWithParams(
        {{QStringLiteral("mobile"), m_mobile}, {QStringLiteral("type"), 2}},
        busyUntilReply(m_resendActionView, [this, task](const net::ResultPtr& result, const QVariant&) {
            setButtonEnabled(m_button, true);
            if (account::succeeded(result)) {
                ui::MixProgressHUD::showSuccess(QStringLiteral("发送验证码成功"));
                // Empties the field again, so digits typed from an earlier message are not mixed
                // with the new code.
                showCodePhase();
            } else {
                account::showFailure(result, QStringLiteral("手机验证码发送失败"));
            }
        }));
}

void FindPasswordViewController::checkCode() {
    const QString code = m_textFiled->text();
    if (code.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入您的验证码"));
        return;
    }
    auto task = std::make_shared<CheckVerifictionCodeTask>();
    // Number and code are captured as they were sent, so the reset page gets the pair that was
    // checked even if the field is edited meanwhile.
    const QString mobile = m_mobile;
    task->checkVerificationCodeTaskWithParams(
        {{QStringLiteral("mobile"), mobile}, {QStringLiteral("checkCode"), code}, {QStringLiteral("type"), 2}},
        busyUntilReply(m_button, [this, task, mobile, code](const net::ResultPtr& result, const QVariant&) {
            if (account::succeeded(result)) {
                gotoPage(QStringLiteral("S10036"), {{QStringLiteral("checkCode"), code}, {QStringLiteral("mobile"), mobile}});
                return;
            }
            // Flag 1 gets the fixed wrong-code text; other failures, including a null result, go
            // to showFailure().
            if (result && result->flagValue() == 1) {
                ui::MixProgressHUD::showError(QStringLiteral("验证码错误,请重新获取"));
                return;
            }
            account::showFailure(result, QStringLiteral("验证码错误,请重新获取"));
        }));
}

bool FindPasswordViewController::textFieldShouldChange(kit::TextField* field, const kit::TextRange& range,
                                                       const QString& replacement) {
    if (m_button->tag() != 1 || replacement.contains(u'\n')) return true;
    // Judges the text as it would stand after the edit: with "1234" in the field, inserting "56"
    // gives 6 characters and passes, inserting "567" gives 7 and is refused.
    return kit::TextEdit::apply(field->text(), range, replacement).size() <= 6;
}
