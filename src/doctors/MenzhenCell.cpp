/*
 * Draws a timetable row as three columns split by thin lines, with a label and a mark stacked in
 * both half-day columns. setData clears the half-days, then shows either labels or marks depending
 * on menzhenType, and works out the row's height. setsubframeWithHeight stores that height and
 * places every subview from it, so a later layout pass can repeat the placement for a new width.
 * setfirstLine uses the same columns for the captions.
 */
#include "MenzhenCell.h"

#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/View.h"
#include "ui/Theme.h"

namespace {
QFont labelFont() { return ui::theme::detailFont(); }
const QColor kLine = ui::theme::thinLine();

kit::Label* makeLabel(kit::View* parent, bool wraps) {
    auto* label = new kit::Label(QRectF());
    label->setFont(labelFont());
    label->setTextAlignment(Qt::AlignCenter);
    if (wraps) {
        label->setNumberOfLines(0);
        label->setLineBreakMode(kit::LineBreakMode::WordWrap);
    }
    parent->addSubview(label);
    return label;
}
} // namespace

MenzhenCell::MenzhenCell(const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(Style::Default, reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyle::None);
    kit::View* content = contentView();
    m_label1 = makeLabel(content, false);
    m_label2 = makeLabel(content, true);
    m_label3 = makeLabel(content, true);
    const kit::Image mark = kit::Image::named(QStringLiteral("select_paiban"));
    for (auto* img : {&m_img1, &m_img2}) {
        *img = new kit::ImageView(QRectF(0, 0, 20, 20));
        (*img)->setImage(mark);
        (*img)->setHidden(true);
        content->addSubview(*img);
    }
    for (auto* line : {&m_lineV1, &m_lineV2, &m_lineH}) {
        *line = new kit::View(QRectF());
        (*line)->setBackgroundColor(kLine);
        content->addSubview(*line);
    }
}

// Falls back to 320 while the cell has no width, so that measuring and placing never work with
// zero.
double MenzhenCell::rowWidth() const { return frame().width() > 0 ? frame().width() : 320; }

void MenzhenCell::setfirstLine() {
    m_label1->setText(QStringLiteral("日期"));
    m_label2->setText(QStringLiteral("上午"));
    m_label3->setText(QStringLiteral("下午"));
    m_label2->setHidden(false);
    m_label3->setHidden(false);
    m_img1->setHidden(true);
    m_img2->setHidden(true);
    setsubframeWithHeight(minimumHeight());
}

double MenzhenCell::expertRowHeight(const QString& morning, const QString& afternoon, double width) {
    // The weekday takes one fifth of the width and each half-day two: 128 of 320.
    const double column = width * 2 / 5;
    const auto& measure = kit::TextMeasurer::shared();
    const double a = morning.isEmpty() ? 0 : measure.boundingSize(morning, labelFont(), column).height();
    const double b = afternoon.isEmpty() ? 0 : measure.boundingSize(afternoon, labelFont(), column).height();
    // Adding 0.0 turns qCeil's int into a double, as qMax needs both arguments of one type. Texts
    // 51.2 and 17 high give 52; two texts 17 high give the minimum of 40.
    return qMax(minimumHeight(), qCeil(qMax(a, b)) + 0.0);
}

void MenzhenCell::setData(const WeekDataPtr& data) {
    // A reused cell still carries its last row, so both half-days are emptied first; a half-day
    // without an entry then stays blank.
    m_label2->setHidden(true);
    m_label3->setHidden(true);
    m_img1->setHidden(true);
    m_img2->setHidden(true);
    m_label2->setText(QString());
    m_label3->setText(QString());
    if (!data) return;
    // Weekdays count from 1 for "周一" to 7 for "周日"; a number outside that range gives an empty
    // label instead of a bad index.
    m_label1->setText(data->week >= 1 && data->week <= 7 ? weeks.at(data->week - 1) : QString());
    if (menzhenType == expertMode()) {
        for (const auto& time : data->timedatas) {
            // Type 1 is the morning and 2 the afternoon; entries of other types are skipped. If a
            // type occurs twice, the later text replaces the earlier one.
            kit::Label* column = time->timeType == 1 ? m_label2 : time->timeType == 2 ? m_label3 : nullptr;
            if (!column) continue;
            column->setHidden(false);
            column->setText(time->expertNames);
        }
        m_height = expertRowHeight(m_label2->text(), m_label3->text(), rowWidth());
    } else {
        for (const auto& time : data->timedatas) {
            kit::ImageView* mark = time->timeType == 1 ? m_img1 : time->timeType == 2 ? m_img2 : nullptr;
            if (mark) mark->setHidden(time->haveShift != 1);
        }
        m_height = minimumHeight();
    }
    setsubframeWithHeight(m_height);
}

void MenzhenCell::setsubframeWithHeight(double height) {
    m_height = height;
    const double w = rowWidth();
    const double fifth = w / 5;
    // With a width of 320 the lines stand at 64 and 192, and the half-day columns cover 65 to 192
    // and 193 to 320.
    m_label1->setFrame(QRectF(0, 0, fifth, height));
    m_lineV1->setFrame(QRectF(fifth, 0, 1, height));
    m_label2->setFrame(QRectF(fifth + 1, 0, fifth * 2 - 1, height));
    m_lineV2->setFrame(QRectF(fifth * 3, 0, 1, height));
    m_label3->setFrame(QRectF(fifth * 3 + 1, 0, fifth * 2 - 1, height));
    // The marks are centred on the label frames, so they must be placed after them.
    m_img1->setCenter(m_label2->frame().center());
    m_img2->setCenter(m_label3->frame().center());
    m_lineH->setFrame(QRectF(0, height - 1, w, 1));
}

void MenzhenCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    setsubframeWithHeight(m_height);
}
