#pragma once
// A department's row in the browsing department list: its name on the left.

#include "kit/ui/TableViewCell.h"

#include <QPointer>

namespace kit {
class Label;
}

class DoctorsDepartmentCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit DoctorsDepartmentCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    void setNameLabelWithText(const QString& text);
    kit::Label* nameLabel() const { return m_nameLabel; }

    void layoutSubviews() override;

private:
    QPointer<kit::Label> m_nameLabel;
};
