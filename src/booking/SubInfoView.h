#pragma once
// The order summary at the top of both confirm screens: department, clinic
// time, doctor, clinic type and fee, one caption and value a line. A line
// whose value is not given is hidden; the lines never move. The fee line
// shows yuan with one decimal and the unit "元". The owner frames the
// panel (165 high with a fee, 132 without, so the fee line is cut off).

#include "kit/ui/View.h"

#include <QVariant>

namespace kit {
class Label;
}

namespace booking {

class SubInfoView : public kit::View {
    Q_OBJECT
public:
    explicit SubInfoView(const QRectF& frame, QWidget* parent = nullptr);

    void setDeptText(const QVariant& text);
    void setClinicTime(const QVariant& text);
    void setDoctorText(const QVariant& text);
    void setClinicType(const QVariant& text);
    // Fen; shown as "%.1f" of yuan.
    void setSubFee(const QVariant& fee);

    kit::Label* captionLabel(int line) const { return m_captions[line]; }
    kit::Label* valueLabel(int line) const { return m_values[line]; }
    kit::Label* unitLabel() const { return m_unit; }

    static constexpr int kLines = 5;

private:
    void setLine(int line, const QVariant& text);

    kit::Label* m_captions[kLines] = {};
    kit::Label* m_values[kLines] = {};
    kit::Label* m_unit = nullptr;
};

} // namespace booking
