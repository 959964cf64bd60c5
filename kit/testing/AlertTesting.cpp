/*
 * Forwards to AlertController and ActionSheet, looking up the topmost one afresh on each call, so
 * a press acts on whatever is on top at that moment.
 */
#include "AlertTesting.h"

namespace kit::test {

AlertController* shownAlert() {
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
