#pragma once
// A row of the pop-up table menu: a white inner box over a thin grey line,
// tinted while chosen when the row names a campus (`branchFlag`).

#include "kit/ui/TableViewCell.h"

namespace ui {

class PopTableViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    // Only the size's width is used; the row has the default height.
    PopTableViewCell(const QSizeF& size, const QString& reuseIdentifier, QWidget* parent = nullptr);

    QString branchFlag;

    kit::View* innerView() const { return m_inner; }
    void setSelected(bool selected, bool animated = false) override;

private:
    kit::View* m_inner;
};

} // namespace ui
