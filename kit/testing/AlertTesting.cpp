#include "AlertTesting.h"

#include "Testing.h"
#include "kit/ui/Keyboard.h"

namespace kit::test {

namespace {
// Linked in with any of the helpers below: clears alerts, sheets and the
// keyboard state before every test.
const bool g_registered = [] {
    addPerTestReset([] {
        AlertController::resetAll();
        ActionSheet::resetAll();
        Keyboard::reset();
    });
    return true;
}();
} // namespace

AlertController* shownAlert() {
    (void)g_registered;
    return AlertController::topAlert();
}

bool pressAlertButton(const QString& title) {
    AlertController* alert = AlertController::topAlert();
    return alert && alert->pressButton(title);
}

QList<AlertController::Record> alertHistory() { return AlertController::history(); }

ActionSheet* shownActionSheet() { return ActionSheet::topSheet(); }

bool chooseActionSheetButton(int index) {
    ActionSheet* sheet = ActionSheet::topSheet();
    return sheet && sheet->clickButton(index);
}

} // namespace kit::test
