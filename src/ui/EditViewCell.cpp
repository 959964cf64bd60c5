/*
 * Builds a captioned input row from three nested views: the box sits in the content view, and the
 * caption and the field sit in the box. Each is created on first use, and asking for the caption
 * or the field creates the box too. Setting the caption stores its width in m_preWidth, and the
 * layout then divides the box by that number.
 */
#include "EditViewCell.h"

#include "Theme.h"

#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextMeasurer.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kInset = 10;
constexpr double kBoxHeight = 40;
} // namespace

EditViewCell::EditViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyle::None);
}

kit::View* EditViewCell::backView() {
    if (!m_backView) {
        m_backView = new kit::View();
        m_backView->setBorderWidth(1);
        m_backView->setBorderColor(theme::lightGrey());
        m_backView->setCornerRadius(2);
        m_backView->setBackgroundColor(Qt::white);
        contentView()->addSubview(m_backView);
    }
    return m_backView;
}

kit::Label* EditViewCell::preLabel() {
    if (!m_preLabel) {
        m_preLabel = new kit::Label();
        m_preLabel->setFont(theme::bodyFont());
        m_preLabel->setTextColor(Qt::gray);
        backView()->addSubview(m_preLabel);
    }
    return m_preLabel;
}

kit::TextField* EditViewCell::tfContent() {
    if (!m_tfContent) {
        m_tfContent = new kit::TextField();
        m_tfContent->setFont(theme::detailFont());
        backView()->addSubview(m_tfContent);
    }
    return m_tfContent;
}

void EditViewCell::setPreText(const QString& text) {
    preLabel()->setText(text);
    const double measured = kit::TextMeasurer::shared().singleLineSize(text, preLabel()->font()).width();
    // The extra 10 is the gap before the field: a text 62 wide gives 72, while one 130 wide is
    // held to 100 so that the field keeps its room.
    m_preWidth = std::min(100.0, measured + 10);
    // Laid out at once, so the field moves to the new caption width without waiting for the next
    // pass.
    setNeedsLayout();
    layoutIfNeeded();
}

void EditViewCell::setContentText(const QString& text) { tfContent()->setText(text); }

QString EditViewCell::editText() { return tfContent()->text(); }

void EditViewCell::setEditEnable(bool enabled) { tfContent()->setEnabled(enabled); }

void EditViewCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const QSizeF size = contentView()->frame().size();
    const double boxHeight = std::min(kBoxHeight, size.height());
    // A row narrower than the two insets would give a negative width, hence the floor of 0.
    const double boxWidth = std::max(0.0, size.width() - 2 * kInset);
    backView()->setFrame(QRectF(kInset, (size.height() - boxHeight) / 2, boxWidth, boxHeight));
    const double labelHeight = 20;
    preLabel()->setFrame(QRectF(5, (boxHeight - labelHeight) / 2, m_preWidth, labelHeight));
    // With a row 320 wide and a caption width of 72, the box is 300, the field starts at 77 and is
    // 300 - 77 - 5 = 218 wide. Before any caption is set, m_preWidth is 0 and the field starts at
    // 5.
    const double fieldX = 5 + m_preWidth;
    const double fieldHeight = 30;
    tfContent()->setFrame(QRectF(fieldX, (boxHeight - fieldHeight) / 2,
                                 std::max(0.0, boxWidth - fieldX - 5), fieldHeight));
}

} // namespace ui
