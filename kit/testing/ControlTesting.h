#pragma once
// Test helpers for the controls: tables, scroll views, pull-to-refresh,
// segments, and the text the controls show (so findViewByText finds a
// button by its title, not the label inside it).

#include "kit/ui/IndexPath.h"

#include <QString>

namespace kit {
class ScrollView;
class SegmentedControl;
class TableView;
class TableViewCell;
}

namespace kit::test {

// Scrolls the row into view (no animation) and answers its cell.
TableViewCell* scrollToRow(TableView* table, const IndexPath& row);
// Taps a row as a finger would: highlight, select, tell the delegate.
bool tapRow(TableView* table, const IndexPath& row);
// Pulls the content down far enough to start refreshing and lets go; runs
// the bounce on the clock.
void pullToRefresh(ScrollView* scrollView);
// Taps a segment by its title; false when there is none.
bool tapSegment(SegmentedControl* control, const QString& title);

// Clears what the controls keep between tests (alerts, action sheets, the
// keyboard) and teaches the finders the controls' texts. Run before every
// test by the UI reset.
void resetControls();

} // namespace kit::test
