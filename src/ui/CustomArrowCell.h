#pragma once
// A row with the disclosure arrow, a bold dark title and a thin line along
// its bottom edge (laid once, at the first layout).

#include "kit/ui/TableViewCell.h"

namespace ui {

class CustomArrowCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit CustomArrowCell(Style style = Style::Default, const QString& reuseIdentifier = {},
                             QWidget* parent = nullptr);
    ~CustomArrowCell() override;

    kit::View* line();
    void layoutSubviews() override;

private:
    kit::View* m_line = nullptr;
    bool m_linePlaced = false;
};

} // namespace ui
