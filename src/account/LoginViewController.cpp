#include "LoginViewController.h"

#include "AccountForm.h"

#include "net/Encoding.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/TextFieldExtend.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "ui/Theme.h"

void LoginViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("登录"));

    auto* registerBtn = new kit::Button(QRectF(0, 0, 44, 30));
    registerBtn->setTitle(QStringLiteral("注册"));
    registerBtn->setTitleColor(Qt::white);
    registerBtn->setTitleFont(ui::theme::barButtonFont());
    registerBtn->addAction(kit::ControlEvent::TouchUpInside, [this] { registerBtnClicked(); });
    setRightBarButton(registerBtn);

    m_tfLoginId = account::makeField(view(), QRectF(15, 84, 290, 42), QStringLiteral("请输入账号"), false,
                                     kit::KeyboardType::Default);
    m_tfPasswd = account::makeField(view(), QRectF(15, 136, 290, 42), QStringLiteral("请输入密码"), true,
                                    kit::KeyboardType::Default);
    m_tfPasswd->setDelegate(this);
    ui::TextFieldExtend::setLogicNextField(m_tfLoginId, m_tfPasswd);
    ui::TextFieldExtend::setLogicEndField(m_tfPasswd);

    m_forgotPwdbutton = new kit::Button(QRectF(205, 184, 100, 28));
    view()->addSubview(m_forgotPwdbutton);
    m_forgotPwdbutton->setTitle(QStringLiteral("忘记密码?"));
    m_forgotPwdbutton->setTitleColor(ui::theme::hintText());
    m_forgotPwdbutton->setTitleFont(ui::theme::smallFont());
    m_forgotPwdbutton->setContentHorizontalAlignment(Qt::AlignRight);
    m_forgotPwdbutton->addAction(kit::ControlEvent::TouchUpInside, [this] { showFindPasswordView(); });

    m_loginButton = account::makeBigButton(view(), QRectF(15, 224, 290, 44), QStringLiteral("登录"),
                                           [this] { loginBtnClicked(); });
    account::makeHint(view(), QRectF(15, 280, 290, 36), QStringLiteral("小提示：岚栖网用户可使用岚栖网账号登录"));
}

void LoginViewController::resetForNewVisit() {
    // The login id stays on purpose for the next attempt (the page clears
    // its fields only after a sign-in); a typed password never waits here
    // for the next opening.
    m_tfPasswd->setText(QString());
}

void LoginViewController::visitDidEnd() {
    // Signed in, however the flow closed (another account's sign-in sends
    // every stack home before this page's own answer runs): the fields are
    // cleared as after the page's own sign-in.
    if (!session::UserCenter::shareCenter().isLogined()) return;
    if (m_tfLoginId) m_tfLoginId->setText(QString());
    if (m_tfPasswd) m_tfPasswd->setText(QString());
}

void LoginViewController::registerBtnClicked() { gotoPage(QStringLiteral("S10018")); }

void LoginViewController::showFindPasswordView() { gotoPage(QStringLiteral("S10029")); }

void LoginViewController::loginBtnClicked() {
    m_tfLoginId->resignFirstResponder();
    const QString loginId = m_tfLoginId->text();
    if (loginId.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入账号"));
        return;
    }
    m_tfPasswd->resignFirstResponder();
    const QString password = m_tfPasswd->text();
    if (password.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入密码"));
        return;
    }
    ui::MixProgressHUD::show(QStringLiteral("正在登录..."));
    // "登录" takes no further taps until the answer.
    session::UserCenter::shareCenter().loginUserName(
        loginId, net::Encoding::MD5(password), busyUntilReply(m_loginButton, [this](const net::ResultPtr& result) {
            ui::MixProgressHUD::dismiss();
            // Only a session that really holds a token counts: a reply without
            // one, or no envelope at all, is a failed sign-in.
            if (account::succeeded(result) && session::UserCenter::shareCenter().isLogined()) {
                m_tfLoginId->setText(QString());
                m_tfPasswd->setText(QString());
                gotoBackPage();
                return;
            }
            account::showFailureLater(*this, result, QStringLiteral("登录失败"), 0.3);
        }));
}
