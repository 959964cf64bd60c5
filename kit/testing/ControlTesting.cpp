/*
 * Drives controls the way a user would and reports whether the target was found. Rows are scrolled
 * into view before they are tapped, and a pull also moves the test clock on. resetControls()
 * clears the alerts, sheets and keyboard state, and makes sure the text reader is installed.
 */
#include "ControlTesting.h"

#include "Testing.h"
#include "UiTesting.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

namespace kit::test {

TableViewCell* scrollToRow(TableView* table, const IndexPath& row) {
    if (!table) return nullptr;
    // Layout runs first so that cellForRow() answers for the table's current state; the table
    // scrolls only if the row has no cell yet.
    table->layoutIfNeeded();
    if (!table->cellForRow(row)) table->scrollToRow(row, TableView::ScrollPosition::None, false);
    return table->cellForRow(row);
}

bool tapRow(TableView* table, const IndexPath& row) {
    if (!scrollToRow(table, row)) return false;
    table->tapRow(row);
    return true;
}

void pullToRefresh(ScrollView* scrollView) {
    if (!scrollView) return;
    scrollView->simulateDrag(QPointF(0, 2 * RefreshControl::kHeight + 20));
    // Runs the clock slightly past the bounce, so the animation is over when this returns.
    advance(ScrollView::kAnimationDuration + 0.05);
}

bool tapSegment(SegmentedControl* control, const QString& title) {
    if (!control) return false;
    // When titles repeat, the first matching segment is tapped.
    for (int i = 0; i < control->numberOfSegments(); ++i) {
        if (control->titleForSegment(i) == title) {
            control->tapSegment(i);
            return true;
        }
    }
    return false;
}

namespace {
void installTextReaders() {
    // resetControls() runs again for every test, and without this flag each run would add another
    // copy of the reader.
    static bool installed = false;
    if (installed) return;
    installed = true;
    addTextReader([](QWidget* w) -> std::optional<QString> {
        if (auto* b = qobject_cast<Button*>(w)) {
            const QString t = b->currentTitle();
            return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
        }
        if (auto* l = qobject_cast<Label*>(w)) {
            // A button's title is the button's text.
            if (qobject_cast<Button*>(l->parentWidget())) return std::nullopt;
            return l->text();
        }
        if (auto* f = qobject_cast<TextField*>(w)) return f->text();
        if (auto* v = qobject_cast<TextView*>(w)) return v->text();
        return std::nullopt;
    });
}
} // namespace

void resetControls() {
    installTextReaders();
    AlertController::resetAll();
    ActionSheet::resetAll();
    Keyboard::reset();
}

} // namespace kit::test
