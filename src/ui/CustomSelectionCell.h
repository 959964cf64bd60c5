#pragma once
// An option row of the booking pickers: a white rounded title box on the
// page's grey, drawn with the accent border while chosen. The platform's own
// selection highlight never shows.

#include "kit/ui/TableViewCell.h"

namespace ui {

class CustomSelectionCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit CustomSelectionCell(Style style = Style::Default, const QString& reuseIdentifier = {},
                                 QWidget* parent = nullptr);

    kit::Label* titleLabel();
    // Shown with two leading blanks.
    void setTitleText(const QString& text);
    void setSelected(bool selected, bool animated = false) override;
    bool isChosen() const { return m_chosen; }
    void layoutSubviews() override;

private:
    kit::Label* m_titleLabel = nullptr;
    bool m_chosen = false;
};

} // namespace ui
