/*
 * Lays a card out from top to bottom: title, thin line, content, bar. The constructor makes the
 * views with empty frames, the setters change text and looks, and layoutSubviews places everything
 * from the cell's current width. The article page sizes its row through contentTextHeight, the
 * same measure the layout uses, so row and label agree as long as font and width are the same.
 */
#include "NewsCell.h"

#include "ui/Theme.h"

#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/View.h"

namespace home {

namespace {
constexpr double kTitleHeight = 45;
constexpr double kNewsBarHeight = 15;
// The content label starts at 10, so 30 stays free on its right.
double newsContentWidth(double cellWidth) { return cellWidth - 40; }
} // namespace

NewsCell::NewsCell(const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(Style::Default, reuseIdentifier, parent) {
    contentView()->setBackgroundColor(Qt::white);
    m_titleLab = new kit::Label(QRectF(), contentView());
    m_titleLab->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_titleLab->setNumberOfLines(1);
    m_titleLab->setFont(kit::boldSystemFont(15));
    m_titleLab->setTextColor(ui::theme::accent());
    m_titleLab->setBackgroundColor(Qt::white);

    m_line = new kit::View(QRectF(), contentView());
    m_line->setBackgroundColor(ui::theme::paleGrey());

    m_contentLab = new kit::Label(QRectF(), contentView());
    m_contentLab->setFont(kit::systemFont(15));
    m_contentLab->setTextColor(ui::theme::grey());
    m_contentLab->setNumberOfLines(2);
    m_contentLab->setLineBreakMode(kit::LineBreakMode::WordWrap);

    m_bar = new kit::View(QRectF(), contentView());
    m_bar->setBackgroundColor(ui::theme::cardGap());
}

void NewsCell::setTitle(const QString& title) { m_titleLab->setText(title); }

void NewsCell::setContent(const QString& content) {
    m_contentLab->setText(content);
    // Measured at the width the cell has when it is laid out.
    setNeedsLayout();
}

void NewsCell::setShowBar(bool show) {
    m_showBar = show;
    // Hiding leaves the layout as it is: the bar keeps its 15 of height as blank space.
    m_bar->setHidden(!show);
}

void NewsCell::setContentFont(const QFont& font) { m_contentLab->setFont(font); }

void NewsCell::setContentLines(int lines) { m_contentLab->setNumberOfLines(lines); }

double NewsCell::contentTextHeight(const QString& content, const QFont& font, double cellWidth) {
    if (content.isEmpty()) return 0;
    return kit::TextMeasurer::shared()
        .boundingSize(content, font, newsContentWidth(cellWidth), 10000, kit::LineBreakMode::WordWrap)
        .height();
}

void NewsCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = frame().width();
    // In a cell 320 wide a text 36 high gives a label 56 high at 46, so the bar runs from 102 to
    // 117; a row of 36 + 91 = 127 leaves 10 below it.
    m_contentHeight = contentTextHeight(m_contentLab->text(), m_contentLab->font(), width) + 20;
    m_titleLab->setFrame(QRectF(10, 0, width - 20, kTitleHeight));
    m_line->setFrame(QRectF(0, kTitleHeight, width, 1));
    m_contentLab->setFrame(QRectF(10, kTitleHeight + 1, newsContentWidth(width), m_contentHeight));
    m_bar->setFrame(QRectF(0, kTitleHeight + 1 + m_contentHeight, width, kNewsBarHeight));
}

} // namespace home
