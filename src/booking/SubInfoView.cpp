/*
 * Draws a white bordered panel of five caption and value lines plus a currency unit after the fee.
 * The constructor creates all labels hidden; the setters then pass their value to setLine, which
 * shows or hides one line and fits the value's width. The fee setter goes further, converting the
 * amount first and moving the unit afterwards.
 */
#include "SubInfoView.h"

#include "ui/Theme.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"

namespace booking {

namespace {

const char* const kCaptions[SubInfoView::kLines] = {"挂号科室：", "门诊时间：", "医生姓名：", "门诊类型：", "挂号费用："};

bool given(const QVariant& v) { return !kit::isAbsent(v) && !kit::isNull(v); }

double textWidth(const QString& text, const QFont& font) {
    // The cap keeps an overlong text from giving a label wider than 1000.
    return std::min(1000.0, kit::TextMeasurer::shared().singleLineSize(text, font).width());
}

} // namespace

SubInfoView::SubInfoView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    setBackgroundColor(Qt::white);
    setCornerRadius(4);
    setBorderWidth(1);
    setBorderColor(ui::theme::hairline());
    setClipsToBounds(true);
    for (int line = 0; line < kLines; ++line) {
        // Lines start at 10, 40, 70, 100 and 130; the unit label below repeats the 130 of the fee
        // line, so a change of spacing must reach it too.
        const double y = 10 + 30 * line;
        m_captions[line] = new kit::Label(QRectF(10, y, 80, 20));
        m_captions[line]->setFont(kit::boldSystemFont(16));
        m_captions[line]->setTextColor(ui::theme::grey());
        m_captions[line]->setText(QString::fromUtf8(kCaptions[line]));
        addSubview(m_captions[line]);
        // The width stays 0 until setLine measures the first text.
        m_values[line] = new kit::Label(QRectF(90, y, 0, 20));
        m_values[line]->setFont(kit::boldSystemFont(line == 4 ? 15 : 16));
        m_values[line]->setTextColor(line == 4 ? ui::theme::accent() : ui::theme::grey());
        addSubview(m_values[line]);
        m_captions[line]->setHidden(true);
        m_values[line]->setHidden(true);
    }
    m_unit = new kit::Label(QRectF(90, 130, 20, 20));
    m_unit->setFont(kit::boldSystemFont(16));
    m_unit->setTextColor(ui::theme::grey());
    m_unit->setText(QStringLiteral("元"));
    m_unit->setHidden(true);
    addSubview(m_unit);
}

void SubInfoView::setLine(int line, const QVariant& text) {
    const bool shown = given(text);
    m_captions[line]->setHidden(!shown);
    m_values[line]->setHidden(!shown);
    // A hidden line keeps its old text and width, which the next given value replaces.
    if (!shown) return;
    const QString value = kit::stringValue(text);
    QRectF frame = m_values[line]->frame();
    frame.setWidth(textWidth(value, m_values[line]->font()));
    m_values[line]->setFrame(frame);
    m_values[line]->setText(value);
}

void SubInfoView::setDeptText(const QVariant& text) { setLine(0, text); }
void SubInfoView::setClinicTime(const QVariant& text) { setLine(1, text); }
void SubInfoView::setDoctorText(const QVariant& text) { setLine(2, text); }
void SubInfoView::setClinicType(const QVariant& text) { setLine(3, text); }

void SubInfoView::setSubFee(const QVariant& fee) {
    const bool shown = given(fee);
    // Dividing by 100.0 keeps the fraction: 1250 becomes "12.5" and 1200 becomes "12.0".
    if (shown) setLine(4, QString::asprintf("%.1f", kit::doubleValue(fee) / 100.0));
    else setLine(4, QVariant());
    m_unit->setHidden(!shown);
    if (!shown) return;
    const QRectF value = m_values[4]->frame();
    // Placed after setLine because the fee's width has just changed: a value 40 wide starting at
    // 90 puts the unit at 130.
    m_unit->setFrame(QRectF(value.right(), value.y(), 20, 20));
}

} // namespace booking
