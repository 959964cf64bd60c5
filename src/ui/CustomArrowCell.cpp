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

kit::View* CustomArrowCell::line() {
    if (!m_line) m_line = new kit::View();
    return m_line;
}

void CustomArrowCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    // Placed once: later layouts leave the line where the first one put it.
    // Layouts of a cell not yet in a table (its accessory set while it is
    // made) do not count: its frame is not the row's yet.
    if (!line()->superview() && superview()) {
        const QSizeF size = frame().size();
        line()->setFrame(QRectF(0, size.height() - 1, size.width(), 1));
        line()->setBackgroundColor(theme::paleGrey());
        contentView()->addSubview(line());
        line()->show();
    }
}

} // namespace ui
