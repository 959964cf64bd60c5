#pragma once
// Reading and answering system alerts and action sheets in tests. Every test
// starts with none shown and an empty alert history.

#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertController.h"

namespace kit::test {

// The alert on top, or nullptr.
AlertController* shownAlert();
// Presses a button of the top alert by title; false when no alert or no
// such button.
bool pressAlertButton(const QString& title);
// Every alert shown in this test, in order.
QList<AlertController::Record> alertHistory();

ActionSheet* shownActionSheet();
bool chooseActionSheetButton(int index);

} // namespace kit::test
