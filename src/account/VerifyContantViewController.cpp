#include "VerifyContantViewController.h"

#include "AccountForm.h"
#include "CheckVerifictionCodeTask.h"
#include "UpdateProfileTask.h"

#include "app/PageManager.h"
#include "net/VerifyCodeTask.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"

#include <memory>

namespace {

const QString kAccountTitle = QStringLiteral("修改手机号");
const QString kPatientTitle = QStringLiteral("验证手机号");
const QString kTipUnknown = QStringLiteral("验证码已发出");

// Runs `show` once `pageId` is on top of the shown stack: the page it
// covered has left by then, and with it the hiding of the progress view
// that a leaving page does. The router may wait for a page still coming
// in before it opens one; after two seconds `show` runs wherever.
void showOnceOn(const QString& pageId, std::function<void()> show, int tries = 20) {
    const auto top = app::PageManager::shareInstance()->topViewController();
    auto* screen = qobject_cast<app::PMViewController*>(top.get());
    if (tries <= 0 || (screen && screen->pageInfo() && screen->pageInfo()->ID == pageId)) {
        show();
        return;
    }
    kit::after(0.1, [pageId, show = std::move(show), tries] { showOnceOn(pageId, show, tries - 1); });
}

} // namespace

void VerifyContantViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, kAccountTitle);

    m_tipsLabel = account::makeTip(view(), QRectF(15, 74, 290, 30));
    m_tipsLabel->setText(kTipUnknown);
    m_textFiled = account::makeField(view(), QRectF(15, 108, 290, 42), QStringLiteral("请输入验证码"), false,
                                     kit::KeyboardType::NumberPad);
    m_button = account::makeBigButton(view(), QRectF(15, 166, 290, 44), QStringLiteral("提交验证码"),
                                      [this] { commitVerificationCode(); });
    m_resendActionView = account::makeResendCountdown(view(), QRectF(15, 216, 290, 64));
}

void VerifyContantViewController::resetForNewVisit() {
    m_mode = Mode::None;
    m_mobileNo.clear();
    m_targetContact.reset();
    m_tipsLabel->setText(kTipUnknown);
    m_textFiled->setText(QString());
}

void VerifyContantViewController::visitDidEnd() {
    if (m_resendActionView) m_resendActionView->stopActionTimer();
}

void VerifyContantViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Only a fresh opening sends a code; coming back from a later page does nothing.
    if (!isPush()) return;
    setIsPush(false);
    takeParameters();
    setTitle(m_mode == Mode::PatientMobile ? kPatientTitle : kAccountTitle);
    m_tipsLabel->setText(m_mobileNo.isEmpty()
                             ? kTipUnknown
                             : QStringLiteral("已经向%1 发送了短信验证码").arg(account::maskedMobile(m_mobileNo)));
    // The patient choosers have the first code sent before they open this
    // page; for the account's own number the page sends it.
    startCountdown(m_mode == Mode::AccountMobile);
}

void VerifyContantViewController::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    m_textFiled->resignFirstResponder();
    m_textFiled->setText(QString());
}

void VerifyContantViewController::takeParameters() {
    m_mode = Mode::AccountMobile;
    m_mobileNo.clear();
    m_targetContact = kit::unwrap<session::Contact>(parameters().value(QStringLiteral("contact")));
    if (m_targetContact) {
        m_mode = Mode::PatientMobile;
        m_mobileNo = kit::stringValue(m_targetContact->mobile);
    } else if (parameters().value(QStringLiteral("fromPageId")).toString() == QLatin1String("S30025")) {
        m_mobileNo = parameters().value(QStringLiteral("mobile")).toString();
    }
}

void VerifyContantViewController::startCountdown(bool sendNow) {
    m_resendActionView->setTimerCount(60);
    m_resendActionView->reSet();
    m_resendActionView->runWithAction(visit().guard([this] { requestCode(); }));
    if (sendNow) requestCode();
}

void VerifyContantViewController::requestCode() {
    QVariantMap params{{QStringLiteral("mobile"), m_mobileNo}};
    // A patient's number is confirmed with a code of no type; 3 is the
    // change of the account's own number.
    if (m_mode != Mode::PatientMobile) params.insert(QStringLiteral("type"), 3);
    auto task = std::make_shared<net::VerifyCodeTask>();
    task->GetCodeTaskWithParams(params, visit().guard([task](const net::ResultPtr& result, const QVariant&) {
        if (account::succeeded(result)) ui::MixProgressHUD::showSuccess(QStringLiteral("发送验证码成功"));
        else account::showFailure(result, QStringLiteral("手机验证码发送失败"));
    }));
}

void VerifyContantViewController::commitVerificationCode() {
    endEditing();
    const QString code = m_textFiled->text();
    if (code.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入验证码"));
        return;
    }
    if (m_mode == Mode::PatientMobile) checkPatientCode(code);
    else changeAccountMobile(code);
}

void VerifyContantViewController::changeAccountMobile(const QString& code) {
    ui::MixProgressHUD::show(QString());
    auto task = std::make_shared<UpdateProfileTask>();
    task->startTaskWithParams(
        {{QStringLiteral("mobile"), m_mobileNo}, {QStringLiteral("checkCode"), code}},
        busyUntilReply(m_button, forSession([this, task](const net::ResultPtr& result, const QVariant&) {
            ui::MixProgressHUD::dismiss();
            // Both code and flag must be there and read 0.
            const bool changed = result && result->code().isValid() && result->flag().isValid() &&
                                 account::succeeded(result);
            // "提交验证码" stays held until the outcome is told: the code
            // is used up, and after a success the session is gone.
            auto release = busyUntilReply(m_button, [] {});
            if (!changed) {
                const QString text = account::failureText(result, QStringLiteral("手机号修改失败"));
                kit::after(0.3, lifetime().guard([this, text, release, sameVisit = visit().token()]() mutable {
                    release();
                    // Back first: a page that leaves hides the progress view,
                    // and the message must outlast it. A person who went back
                    // already is where this leads: the reason shows there.
                    if (sameVisit.alive()) gotoBackPage();
                    if (!text.isEmpty()) ui::MixProgressHUD::showError(text);
                }));
                return;
            }
            // The login number changed with it: the session ends here and the
            // person signs in again with the new number. That changes the
            // account, so it is told wherever the person is by then, not only
            // on this page.
            // The sign-out ends this visit (and releases its holds), so the
            // button is held on its own until the outcome is told.
            auto signedOut = std::make_shared<bool>(false);
            kit::View::BusyHold held = m_button->holdBusy();
            release();
            session::UserCenter::shareCenter().logout(
                [signedOut](const net::ResultPtr& out) { *signedOut = account::succeeded(out); });
            kit::after(0.3, lifetime().guard([signedOut, held]() mutable {
                held.reset();
                // The sign-in page first: the page it covers hides the
                // progress view, and the message must outlast that.
                auto tell = [] { ui::MixProgressHUD::showSuccess(QStringLiteral("手机号修改成功")); };
                if (!*signedOut) {
                    tell();
                    return;
                }
                app::PageManager::shareInstance()->gotoPageFrom(nullptr, QStringLiteral("S10017"), {},
                                                                QStringLiteral("S10000"));
                showOnceOn(QStringLiteral("S10017"), tell);
            }));
        })));
}

void VerifyContantViewController::checkPatientCode(const QString& code) {
    ui::MixProgressHUD::show(QString());
    auto task = std::make_shared<CheckVerifictionCodeTask>();
    task->checkVerificationCodeTaskWithParams(
        {{QStringLiteral("mobile"), m_mobileNo}, {QStringLiteral("checkCode"), code}},
        busyUntilReply(m_button, forSession([this, task](const net::ResultPtr& result, const QVariant&) {
            ui::MixProgressHUD::dismiss();
            if (!account::succeeded(result)) {
                account::showFailure(result, QStringLiteral("验证码错误"));
                return;
            }
            const QString next = parameters().value(QStringLiteral("nextPageId")).toString();
            if (next.isEmpty()) {
                gotoBackPage();
                return;
            }
            // Going back from the next page leads to the chooser, not to this step.
            gotoPage(next, {{QStringLiteral("contact"), kit::wrap(m_targetContact)}}, backPageId());
        })));
}
