#pragma once
// A row of the order-placed screens: the label, and 10 points right of it
// the value, each as wide as its text, on the row's middle line.

#include "ui/CustomArrowCell.h"

namespace kit {
class Label;
}

namespace booking {

class OrderInfoCell : public ui::CustomArrowCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("orderInfoIdentifier"); }
    OrderInfoCell();
    void setPreText(const QString& text);
    void setContentText(const QString& text);
    kit::Label* preLabel() const { return m_preLabel; }
    kit::Label* contentLabel() const { return m_contentLabel; }
    void layoutSubviews() override;

private:
    kit::Label* m_preLabel;
    kit::Label* m_contentLabel;
};

} // namespace booking
