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
    const QList<QWidget*> own = subviews();
    if (own.isEmpty()) addSubview(m_inner);
    else insertSubviewBelow(m_inner, own.last());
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
