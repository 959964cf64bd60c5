#include "AlterPwdViewController.h"

#include "AccountForm.h"
#include "ResetPwdTask.h"

#include "net/RSADataEncypter.h"
#include "ui/MixProgressHUD.h"
#include "ui/TextFieldExtend.h"
#include "util/StringUtils.h"

#include "kit/foundation/Clock.h"

#include <memory>

void AlterPwdViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("修改密码"));
    m_oldField = account::makeField(view(), QRectF(15, 79, 290, 44), QStringLiteral("原密码"), true, kit::KeyboardType::Default);
    m_newField = account::makeField(view(), QRectF(15, 138, 290, 44), QStringLiteral("新密码，请输入6到16个字符"), true,
                                    kit::KeyboardType::Default);
    ui::TextFieldExtend::setLogicNextField(m_oldField, m_newField);
    ui::TextFieldExtend::setLogicEndField(m_newField);
    m_mBtn = account::makeBigButton(view(), QRectF(15, 205, 290, 44), QStringLiteral("提交"), [this] { rightBtnClicked(); });
}

void AlterPwdViewController::clearFields() {
    m_oldField->setText(QString());
    m_newField->setText(QString());
}

void AlterPwdViewController::resetForNewVisit() { clearFields(); }

void AlterPwdViewController::viewDidDisappear(bool animated) {
    app::PMViewController::viewDidDisappear(animated);
    // Passwords are not kept once the page is left.
    clearFields();
}

void AlterPwdViewController::rightBtnClicked() {
    endEditing();
    const QString oldPwd = m_oldField->text();
    const QString newPwd = m_newField->text();
    // The current password is the back-end's to judge: one set before the
    // present rule (or at registration with other characters) must still
    // be changeable, so only its presence is checked here.
    if (oldPwd.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入原密码"));
        return;
    }
    if (!util::StringUtils::isValidatePassword(newPwd)) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入6-16位新密码"));
        return;
    }
    const QString encryptedOld = net::RSADataEncypter::encryptString(oldPwd);
    const QString encryptedNew = net::RSADataEncypter::encryptString(newPwd);
    if (encryptedOld.isEmpty() || encryptedNew.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请求失败"));
        return;
    }
    auto task = std::make_shared<ResetPwdTask>();
    task->startTaskWithParams(
        {{QStringLiteral("oldPwd"), encryptedOld}, {QStringLiteral("newPwd"), encryptedNew}},
        busyUntilReply(m_mBtn, forSession([this, task](const net::ResultPtr& result, const QVariant&) {
            if (account::succeeded(result)) {
                ui::MixProgressHUD::showSuccess(QStringLiteral("修改成功"));
                // "提交" stays held until the page moves on: a second change
                // would go out with the old password.
                kit::after(1, busyUntilReply(m_mBtn, [this] { gotoPage(QStringLiteral("S30007")); }));
                return;
            }
            account::showFailure(result, QString());
        })));
}
