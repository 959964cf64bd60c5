#include "PopTableViewCell.h"

#include "Theme.h"

#include "kit/ui/Label.h"

namespace ui {

PopTableViewCell::PopTableViewCell(const QSizeF& size, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(Style::Default, reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyle::None);
    const double height = frame().height();
    auto* line = new kit::View(QRectF(10, height - 1, size.width() - 20, 0.3));
    line->setBackgroundColor(Qt::gray);
    contentView()->addSubview(line);
    m_inner = new kit::View(QRectF(5, 2, size.width() - 10, height - 6));
    m_inner->setBackgroundColor(Qt::white);
    m_inner->setTag(755);
    // Just below the view that holds the text (on the phone the topmost of
    // the cell's own views); above it, the box would hide the text.
    insertSubviewBelow(m_inner, contentView());
    QFont font = textLabel()->font();
    font.setPixelSize(15);
    textLabel()->setFont(font);
}

void PopTableViewCell::setSelected(bool selected, bool animated) {
    kit::TableViewCell::setSelected(selected, animated);
    m_inner->setBackgroundColor(selected && !branchFlag.isEmpty() ? theme::selectedFill()
                                                                  : QColor(Qt::white));
}

} // namespace ui
