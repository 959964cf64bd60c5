/*
 * Checks the new password, registers the account and signs it in straight away. setPwdBtnClicked()
 * takes the mobile number and the checked code from the page parameters, and only a successful
 * registration leads on to signIn(). The plain password is held in the reply callback because the
 * two requests need different forms of it: RSA-encrypted for registering, an MD5 digest for
 * signing in.
 */
#include "FinishRegisterViewController.h"

#include "AccountForm.h"
#include "RegisterTask.h"

#include "net/Encoding.h"
#include "net/RSADataEncypter.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"

#include "kit/ui/TextField.h"

void FinishRegisterViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("注册"));
    m_tfSetPwd = account::makeField(view(), QRectF(15, 84, 290, 42), QStringLiteral("6～16个字符"), true,
                                    kit::KeyboardType::Default);
    m_setPwdButton = account::makeBigButton(view(), QRectF(15, 146, 290, 44), QStringLiteral("设置密码"),
                                            [this] { setPwdBtnClicked(); });
}

void FinishRegisterViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // A password typed earlier is dropped each time the page shows.
    m_tfSetPwd->setText(QString());
}

void FinishRegisterViewController::setPwdBtnClicked() {
    m_tfSetPwd->resignFirstResponder();
    const QString password = m_tfSetPwd->text();
    if (password.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("密码不能为空"));
        return;
    }
    // Both ends are allowed: 6 and 16 characters pass, 5 and 17 do not.
    if (password.size() < 6 || password.size() > 16) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入您的密码长度不合法,请核查"));
        return;
    }
    const QString encrypted = net::RSADataEncypter::encryptString(password);
    // A null string means the encryption failed; nothing is sent then.
    if (encrypted.isNull()) {
        ui::MixProgressHUD::showError(QStringLiteral("注册失败"));
        return;
    }
    const QString mobile = parameters().value(QStringLiteral("mobile")).toString();
    // "设置密码" stays busy through the registration and the sign-in after it.
    auto task = std::make_shared<RegisterTask>();
    task->startTaskWithParams(
        {{QStringLiteral("loginId"), mobile},
         {QStringLiteral("password"), encrypted},
         {QStringLiteral("checkCode"), parameters().value(QStringLiteral("verifyCode"))}},
        busyUntilReply(m_setPwdButton, [this, task, mobile, password](const net::ResultPtr& result, const QVariant&) {
            // Registered only on a real envelope with code and flag 0.
            if (!account::succeeded(result)) {
                account::showFailure(result, QStringLiteral("注册失败"));
                return;
            }
            signIn(mobile, password);
        }));
}

void FinishRegisterViewController::signIn(const QString& mobile, const QString& password) {
    session::UserCenter::shareCenter().loginUserName(
        mobile, net::Encoding::MD5(password), busyUntilReply(m_setPwdButton, [this, mobile](const net::ResultPtr& result) {
            // A cancelled sign-in leaves the page where it is and shows no message.
            if (account::cancelled(result)) return;
            // A good envelope is not enough: the user center must also report a signed-in session.
            if (account::succeeded(result) && session::UserCenter::shareCenter().isLogined()) {
                gotoPage(QStringLiteral("S30018"),
                         {{QStringLiteral("nextPageId"), QStringLiteral("S10000")}, {QStringLiteral("mobile"), mobile}});
                return;
            }
            // The account exists but is not signed in: the sign-in page, and
            // the reason once it shows (on the sign-in page: not tied to this
            // page's visit, which the return to the sign-in page ends).
            gotoPage(QStringLiteral("S10017"));
            account::showFailure(result, QStringLiteral("登录失败"), 0.3);
        }));
}
