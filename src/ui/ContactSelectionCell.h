#pragma once
// A patient row of the record screens' patient pickers: a rounded, bordered
// row with the name and, for a patient still to be verified, the tag
// "［验证就诊人］" right after it.

#include "kit/ui/TableViewCell.h"

namespace ui {

class ContactSelectionCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit ContactSelectionCell(Style style = Style::Default, const QString& reuseIdentifier = {},
                                  QWidget* parent = nullptr);
    ~ContactSelectionCell() override;

    kit::View* customSelectedBackground();
    kit::Label* lblName();
    kit::Label* lblVerified();

    // The name label takes the text's width; the tag follows it.
    void setNameText(const QString& text);
    // true takes the tag away; false shows it.
    void setContactVerified(bool verified);

private:
    kit::View* m_customSelectedBackground = nullptr;
    kit::Label* m_lblName = nullptr;
    kit::Label* m_lblVerified = nullptr;
};

} // namespace ui
