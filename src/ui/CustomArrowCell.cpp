#include "CustomArrowCell.h"

namespace ui {

CustomArrowCell::CustomArrowCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {
    setAccessoryType(AccessoryType::DisclosureIndicator);
    textLabel()->setFont(kit::boldSystemFont(17));
    textLabel()->setTextColor(kit::rgb(61, 61, 61));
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
        line()->setBackgroundColor(kit::rgb(241, 241, 241));
        contentView()->addSubview(line());
        line()->show();
    }
}

} // namespace ui
