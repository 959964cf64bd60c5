/*
 * Takes one number, checks its form when the button is pressed and passes it to the next page;
 * nothing is sent to the back-end from here.
 */
#include "ChangeMobileViewController.h"

#include "AccountForm.h"

#include "ui/MixProgressHUD.h"
#include "util/StringUtils.h"

void ChangeMobileViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("绑定手机号"));
    account::makeHint(view(), QRectF(15, 74, 290, 24), QStringLiteral("请输入新的手机号码，我们将向它发送验证码"));
    m_mobileTextField = account::makeField(view(), QRectF(15, 104, 290, 42), QStringLiteral("新手机号码"), false,
                                           kit::KeyboardType::NumberPad);
    m_mBtn = account::makeBigButton(view(), QRectF(15, 166, 290, 44), QStringLiteral("下一步"),
                                    [this] { commitBtnClick(); });
    account::makeHint(view(), QRectF(15, 222, 290, 40),
                      QStringLiteral("手机注册用户修改手机后，登录名也一并修改，且半年内不能再修改，请谨慎填写！"));
}

void ChangeMobileViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Runs on a return from the next page as well, so the number has to be typed again.
    m_mobileTextField->setText(QString());
}

void ChangeMobileViewController::commitBtnClick() {
    endEditing();
    const QString mobile = m_mobileTextField->text();
    // Tests the form of the number only; an empty field gets the same message as a malformed one.
    if (!util::StringUtils::isValidateMobile(mobile)) {
        ui::MixProgressHUD::showError(QStringLiteral("手机号码格式不正确"));
        return;
    }
    // The origin is written out as a literal, so the next page receives S30025 whatever id this
    // page was opened under.
    gotoPage(QStringLiteral("S10038"), {{QStringLiteral("fromPageId"), QStringLiteral("S30025")}, {QStringLiteral("mobile"), mobile}});
}
