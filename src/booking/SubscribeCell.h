#pragma once
// An order of the order lists: its state (accent colour while unpaid), the
// doctor's name with the department beside it, the patient and the clinic
// date, on a white card.

#include "OrderResult.h"

#include "kit/ui/TableViewCell.h"

namespace kit {
class Label;
class View;
} // namespace kit

namespace booking {

class SubscribeCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("SubscribeCell"); }
    SubscribeCell();

    void setOrder(const OrderResult& order);
    void setDoctorName(const QString& name);

    kit::Label* stateLabel() const { return m_stateLabel; }
    kit::Label* doctorNameLabel() const { return m_doctorNameLabel; }
    kit::Label* hospDeptLabel() const { return m_hospDeptLabel; }
    void layoutSubviews() override;

private:
    kit::View* m_backView;
    kit::Label* m_stateLabel;
    kit::Label* m_doctorNameLabel;
    kit::Label* m_hospDeptLabel;
    kit::Label* m_visitorNameLabel;
    kit::Label* m_visitTimeLabel;
};

} // namespace booking
