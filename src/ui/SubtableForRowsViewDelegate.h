#pragma once
// What a SubtableForRowsView asks of its provider: the sections on the left,
// the rows of a section on the right, their texts, and the taps.

#include "kit/ui/IndexPath.h"

#include <QString>

namespace ui {

class SubtableForRowsView;

class SubtableForRowsViewDelegate {
public:
    virtual ~SubtableForRowsViewDelegate() = default;
    virtual unsigned numberOfSectionsInSubtable(SubtableForRowsView* view) = 0;
    virtual unsigned subtableNumberOfRowsInSection(SubtableForRowsView* view, unsigned section) = 0;
    virtual QString subtableTextForSection(SubtableForRowsView* view, unsigned section) = 0;
    // The index path's row is the row in the section, its section the section.
    virtual QString subtableTextForIndexPath(SubtableForRowsView* view, const kit::IndexPath& indexPath) = 0;
    // Told after a left row is tapped.
    virtual void subtableDidSelectedSection(SubtableForRowsView* view, unsigned section) {
        (void)view;
        (void)section;
    }
    // Told after a right row is tapped.
    virtual void subtableDidSelectedIndexPath(SubtableForRowsView* view, const kit::IndexPath& indexPath) {
        (void)view;
        (void)indexPath;
    }
};

} // namespace ui
