#include "CustomArrowCell.h"

#include "Theme.h"

namespace ui {

CustomArrowCell::CustomArrowCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {
    setAccessoryType(AccessoryType::DisclosureIndicator);
    textLabel()->setFont(theme::titleFont());
    textLabel()->setTextColor(theme::textStrong());
}

CustomArrowCell::~CustomArrowCell() {
    if (m_line && !m_line->parent()) delete m_line;
}

// The line lives in the cell from the start: a caller that shows or hides it
// on a row not yet in a table never makes it a window of its own.
kit::View* CustomArrowCell::line() {
    if (!m_line) {
        m_line = new kit::View(QRectF(), contentView());
        m_line->setBackgroundColor(theme::paleGrey());
    }
    return m_line;
}

void CustomArrowCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    // Placed once: later layouts leave the line where the first one put it.
    // Layouts of a cell not yet in a table (its accessory set while it is
    // made) do not count: its frame is not the row's yet.
    if (!m_linePlaced && superview()) {
        m_linePlaced = true;
        const QSizeF size = frame().size();
        kit::View* l = line();
        l->setFrame(QRectF(0, size.height() - 1, size.width(), 1));
        l->raise();
        // Shown unless the caller hid it already.
        if (!(l->testAttribute(Qt::WA_WState_ExplicitShowHide) && l->isHidden())) l->show();
    }
}

} // namespace ui
