/*
 * Takes a new password twice and sends it encrypted, together with the number and code that the
 * page received as parameters. inputError decides whether the two texts are acceptable, and
 * commitNewPassword stops at its first complaint. A request therefore starts only with two equal
 * texts and a finished encryption.
 */
#include "ChangePasswordViewController.h"

#include "AccountForm.h"
#include "ChangePwdTask.h"

#include "net/RSADataEncypter.h"
#include "ui/MixProgressHUD.h"
#include "ui/TextFieldExtend.h"
#include "util/StringUtils.h"

#include "kit/ui/TextField.h"

#include <memory>

void ChangePasswordViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("重置密码"));
    m_modifyTextField = account::makeField(view(), QRectF(15, 84, 290, 42), QStringLiteral("请输入您的新密码"), true,
                                           kit::KeyboardType::Default);
    m_confirmTextField = account::makeField(view(), QRectF(15, 136, 290, 42), QStringLiteral("请输入您的确认密码"),
                                            true, kit::KeyboardType::Default);
    ui::TextFieldExtend::setLogicNextField(m_modifyTextField, m_confirmTextField);
    ui::TextFieldExtend::setLogicEndField(m_confirmTextField);
    m_doneButton = account::makeBigButton(view(), QRectF(15, 198, 290, 44), QStringLiteral("完成"),
                                          [this] { commitNewPassword(); });
}

void ChangePasswordViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Clearing on appearance keeps a password typed earlier from still being there when the page
    // shows again.
    m_modifyTextField->setText(QString());
    m_confirmTextField->setText(QString());
}

namespace {

// The first rule the two texts break, or an empty text.
QString inputError(const QString& password, const QString& confirmation) {
    // The order decides which message appears: an empty text is caught before the length test,
    // which it would fail too. "abc" gets the length message, and the character rule is only
    // reached with 6 to 16 characters.
    if (password.isEmpty()) return QStringLiteral("请输入您的‘新密码’");
    if (password.size() < 6 || password.size() > 16) return QStringLiteral("您输入的‘新密码’长度不合法,请核查");
    if (!util::StringUtils::isValidatePassword(password)) return QStringLiteral("请输入6-16位数字及字符组成的密码");
    if (confirmation.isEmpty()) return QStringLiteral("请输入您的‘确认密码’");
    // A confirmation of the wrong length could not equal the password anyway; this test just gives
    // a more exact message. "abcdef" against "abcdefg" passes it and fails the comparison below.
    if (confirmation.size() < 6 || confirmation.size() > 16) return QStringLiteral("您输入的‘确认密码’长度不合法,请核查");
    if (password != confirmation) return QStringLiteral("您输入的‘新密码’与‘确认密码’内容不一致,请核查");
    return {};
}

} // namespace

void ChangePasswordViewController::commitNewPassword() {
    m_modifyTextField->resignFirstResponder();
    m_confirmTextField->resignFirstResponder();
    const QString confirmation = m_confirmTextField->text();
    if (const QString error = inputError(m_modifyTextField->text(), confirmation); !error.isEmpty()) {
        ui::MixProgressHUD::showError(error);
        return;
    }
    // Either text would do here, since inputError has just established that they are equal.
    const QString encrypted = net::RSADataEncypter::encryptString(confirmation);
    // A null string counts as a failed encryption, and the method ends before a request without a
    // password can go out.
    if (encrypted.isNull()) {
        ui::MixProgressHUD::showError(QStringLiteral("请求失败"));
        return;
    }
    auto task = std::make_shared<ChangePwdTask>();
    // The number and the code are handed on just as they arrived; a missing parameter goes along
    // as an invalid QVariant.
    task->changePwdTaskWithParams({{QStringLiteral("mobile"), parameters().value(QStringLiteral("mobile"))},
                                   {QStringLiteral("checkCode"), parameters().value(QStringLiteral("checkCode"))},
                                   {QStringLiteral("password"), encrypted}},
                                  busyUntilReply(m_doneButton, [this, task](const net::ResultPtr& result, const QVariant&) {
                                      if (account::succeeded(result)) {
                                          ui::MixProgressHUD::showSuccess(QStringLiteral("密码重置成功"));
                                          gotoPage(QStringLiteral("S10017"));
                                          return;
                                      }
                                      account::showFailure(result, QString());
                                  }));
}
