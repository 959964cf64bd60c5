/*
 * Takes a mobile number, has a code sent to it through the shared user centre and opens the next
 * page once that succeeds. The field is emptied on leaving rather than on appearing, so a return
 * starts blank.
 */
#include "CheckCodeViewController.h"

#include "AccountForm.h"

#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "util/StringUtils.h"

#include "kit/ui/TextField.h"

void CheckCodeViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("注册"));
    m_tfMobilePhone = account::makeField(view(), QRectF(15, 84, 290, 42), QStringLiteral("手机号码"), false,
                                         kit::KeyboardType::NumberPad);
    m_getCodeButton = account::makeBigButton(view(), QRectF(15, 146, 290, 44), QStringLiteral("获取验证码"),
                                             [this] { getCodeBtnClicked(); });
    account::makeHint(view(), QRectF(15, 200, 290, 54),
                      QStringLiteral("小提示：已注册岚栖网的用户请勿再次注册，可能会造成冲突，请使用岚栖网账号登录"));
}

void CheckCodeViewController::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    m_tfMobilePhone->setText(QString());
    m_tfMobilePhone->resignFirstResponder();
}

void CheckCodeViewController::getCodeBtnClicked() {
    m_tfMobilePhone->resignFirstResponder();
    const QString mobile = m_tfMobilePhone->text();
    // Tested apart from the format so that an untouched field gets its own message.
    if (mobile.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入手机号码"));
        return;
    }
    if (!util::StringUtils::isValidateMobile(mobile)) {
        ui::MixProgressHUD::showError(QStringLiteral("手机号码格式不正确"));
        return;
    }
    // The handler keeps its own copy of the number: the next page gets the one the code was sent
    // to, even if the field has been edited or cleared before the reply.
    session::UserCenter::shareCenter().sendCheckCodeParams(
        {{QStringLiteral("mobile"), mobile}, {QStringLiteral("type"), QStringLiteral("1")}},
        busyUntilReply(m_getCodeButton, [this, mobile](const net::ResultPtr& result) {
            if (account::succeeded(result)) {
                gotoPage(QStringLiteral("S10019"),
                         {{QStringLiteral("mobile"), mobile}, {QStringLiteral("zhuce"), QStringLiteral("zhuce")}});
                return;
            }
            account::showFailure(result, QStringLiteral("获取验证码失败"));
        }));
}
