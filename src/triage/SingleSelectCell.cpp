/*
 * A table row that switches the built-in selection style off and paints its selected look itself
 * in setSelected().
 */
#include "SingleSelectCell.h"

#include "ui/Theme.h"

#include "kit/ui/Label.h"

namespace triage {

SingleSelectCell::SingleSelectCell(const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(Style::Default, reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyle::None);
    textLabel()->setFont(kit::systemFont(15));
    // Gives a new row its unselected colours at once; called from the constructor, this runs the
    // override below.
    setSelected(false);
}

void SingleSelectCell::setSelected(bool selected, bool animated) {
    kit::TableViewCell::setSelected(selected, animated);
    contentView()->setBackgroundColor(selected ? ui::theme::selectedFill() : QColor(Qt::white));
    textLabel()->setTextColor(selected ? ui::theme::accent() : kit::rgb(71, 71, 71));
}

} // namespace triage
