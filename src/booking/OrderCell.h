#pragma once
// A row of the order detail: its label and, beside it, the value.

#include "kit/ui/TableViewCell.h"

namespace kit {
class Label;
}

namespace booking {

class OrderCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("Cell"); }
    OrderCell();
    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::Label* contentLabel() const { return m_contentLabel; }
    void layoutSubviews() override;

private:
    kit::Label* m_titleLabel;
    kit::Label* m_contentLabel;
};

} // namespace booking
