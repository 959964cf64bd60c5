/*
 * Runs the step in which a patient types a code received by SMS. Each appearance takes the mobile
 * number, the request parameters and a callback from the page parameters, then asks for a code and
 * starts the resend countdown. Submitting hands the typed code to the callback together with a
 * completion block, and the waiting flag blocks further submissions until that block is called or
 * the page appears anew.
 */
#include "SubmitOrderVerifyCodeViewController.h"

#include "net/VerifyCodeTask.h"
#include "ui/MixProgressHUD.h"
#include "ui/TextFieldExtend.h"
#include "ui/Theme.h"
#include "ui/VTTimerActionView.h"
#include "util/ImageUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

namespace booking {

SubmitOrderVerifyCodeViewController::SubmitOrderVerifyCodeViewController() { setTitle(QStringLiteral("验证手机")); }

SubmitOrderVerifyCodeViewController::~SubmitOrderVerifyCodeViewController() = default;

QString SubmitOrderVerifyCodeViewController::maskedMobile(const QString& mobile) {
    // An empty number gives an empty text rather than bare asterisks. "12345678901" becomes
    // "123****8901", while "12345" becomes "123****" because nothing stands at the eighth place.
    if (mobile.isEmpty()) return QString();
    return mobile.left(3) + QStringLiteral("****") + mobile.mid(7, 4);
}

void SubmitOrderVerifyCodeViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    const double width = view()->frame().width() > 0 ? view()->frame().width() : 320;

    m_tipLabel = new kit::Label(QRectF(10, ui::theme::kTopBarHeight + 10, width - 20, 36));
    m_tipLabel->setFont(ui::theme::smallFont());
    m_tipLabel->setTextColor(ui::theme::grey());
    m_tipLabel->setBackgroundColor(Qt::transparent);
    m_tipLabel->setText(QStringLiteral("验证码已发出"));
    view()->addSubview(m_tipLabel);

    m_codeField = new kit::TextField(QRectF(10, m_tipLabel->frame().bottom(), width - 20, 36));
    m_codeField->setFont(kit::systemFont(17));
    m_codeField->setClearButtonMode(kit::ViewMode::WhileEditing);
    m_codeField->setPlaceholder(QStringLiteral("请输入验证码"));
    view()->addSubview(m_codeField);
    ui::TextFieldExtend::setBackgroundViewWithBorderColor(m_codeField, ui::theme::lightGrey(), 10, 10);

    // The 36 repeats the height of the code field above, so the two must change together; the
    // button then starts 66 below the tip.
    const double fieldBottom = m_tipLabel->frame().bottom() + 36;
    m_submitButton = new kit::Button(QRectF(10, fieldBottom + 30, width - 20, 36));
    m_submitButton->setTitle(QStringLiteral("提   交"));
    m_submitButton->setTitleFont(kit::systemFont(17));
    m_submitButton->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_nomol.png")));
    m_submitButton->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_press.png")),
                                       kit::ControlState::Highlighted);
    m_submitButton->addAction(kit::ControlEvent::TouchUpInside, [this] { commitVerificationCode(); });
    view()->addSubview(m_submitButton);

    const QRectF button = m_submitButton->frame();
    m_resendActionView =
        new ui::VTTimerActionView(QRectF(button.x(), button.bottom() + 10, button.width(), button.height() + 20));
    m_resendActionView->setTimerCount(60);
    view()->addSubview(m_resendActionView);
}

void SubmitOrderVerifyCodeViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    const QVariant mobile = parameters().value(QStringLiteral("mobile"));
    const QVariant block = parameters().value(QStringLiteral("block"));
    // Without a mobile number or a usable callback no code is requested, and the values of an
    // earlier showing stay in place.
    if (kit::isAbsent(mobile) || kit::isNull(mobile) || !kit::unwrapBlock(block)) return;
    m_mobile = kit::stringValue(mobile);
    m_getCheckCodeBlock = block;
    m_params = parameters().value(QStringLiteral("params")).toMap();
    // The completion block of an earlier visit is bound to that visit, so the button is switched
    // on again here instead of relying on it.
    setWaiting(false);
    m_tipLabel->setText(QStringLiteral("已经向 %1 发送了短信验证码").arg(maskedMobile(m_mobile)));
    m_resendActionView->reSet();
    // The countdown's action covers resends; the direct call below asks for this showing's code.
    m_resendActionView->runWithAction(visit().guard([this] { sendCode(); }));
    sendCode();
}

void SubmitOrderVerifyCodeViewController::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    // The field exists only once the view has loaded. Clearing it keeps an old code from standing
    // there when the page is shown again.
    if (m_codeField) {
        m_codeField->resignFirstResponder();
        m_codeField->setText(QString());
    }
}

void SubmitOrderVerifyCodeViewController::sendCode() {
    ui::MixProgressHUD::show(QStringLiteral("正在发送手机验证码..."));
    if (!m_codeTask) m_codeTask = std::make_unique<net::VerifyCodeTask>();
    m_codeTask->orderCheckCodeTaskWithParams(m_params, visit().guard([](const net::ResultPtr& result, const QVariant&) {
        ui::MixProgressHUD::dismiss();
        // Both code and flag must be 0 for success; either one alone leads to the error branch.
        if (net::Result::codeOf(result) == 0 && net::Result::flagOf(result) == 0) {
            ui::MixProgressHUD::showSuccess(QStringLiteral("发送验证码成功"));
            return;
        }
        const QString message = result ? result->message() : QString();
        // The reply's own message comes first. Without one a general text is shown, except for
        // code -9999, which then stays silent.
        if (!message.isEmpty()) ui::MixProgressHUD::showError(message, 0.3);
        else if (net::Result::codeOf(result) != -9999) ui::MixProgressHUD::showError(QStringLiteral("发送手机验证码失败"), 0.3);
    }));
}

void SubmitOrderVerifyCodeViewController::commitVerificationCode() {
    view()->endEditing(true);
    // This method is public and can be called without the button, so the flag is checked as well
    // as the button's state.
    if (m_waiting) return;
    const QString code = m_codeField->text();
    if (code.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入验证码"));
        return;
    }
    const auto block = kit::unwrapBlock(m_getCheckCodeBlock);
    // Checked before waiting is set: with no callback to receive the completion block, nothing
    // would end the wait during this visit.
    if (!block) return;
    setWaiting(true);
    const QVariant done = kit::wrapBlock(visit().guard([this](const QVariantList&) {
        setWaiting(false);
        return QVariant();
    }));
    // The lambda holds copies of the callback, code and completion block and not the page itself,
    // so it needs no member of the page when it runs.
    kit::after(0, [block, code, done] { (*block)({code, done}); });
}

void SubmitOrderVerifyCodeViewController::setWaiting(bool waiting) {
    m_waiting = waiting;
    // The flag is kept even while there is no button yet.
    if (m_submitButton) m_submitButton->setEnabled(!waiting);
}

} // namespace booking
