#include "UpdateCheckAnswer.h"

#include "UpdateChecker.h"

#include "net/NetUI.h"

#include "kit/foundation/Clock.h"

namespace app {

void UpdateCheckAnswer::updateCheck(UpdateChecker& checker, bool shouldUpdate) {
    if (auto& dismiss = net::NetUI::dismissProgress()) dismiss();
    // The checker may go before the answer shows (or before the alert's
    // button is pressed); then the answer, or the button, does nothing.
    const kit::Lifetime& checkerLife = checker.lifetime();
    UpdateChecker* target = &checker;
    kit::after(0.5, checkerLife.guard([target, shouldUpdate, &checkerLife] {
        if (!shouldUpdate) {
            if (auto& success = net::NetUI::showSuccess()) success(QStringLiteral("您已经是最新版本"));
            return;
        }
        if (auto& alert = net::NetUI::showAlertView())
            alert(QStringLiteral("更新提醒"), QStringLiteral("发现新版本，是否现在更新？"), QStringLiteral("取消"),
                  QStringLiteral("更新"), nullptr, checkerLife.guard([target] { target->openAppStore(); }));
    }));
}

} // namespace app
