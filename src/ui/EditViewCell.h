#pragma once
// A bordered box across the row holding a grey caption and a text field side
// by side.

#include "kit/ui/TableViewCell.h"

namespace kit {
class TextField;
}

namespace ui {

class EditViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit EditViewCell(Style style = Style::Default, const QString& reuseIdentifier = {},
                          QWidget* parent = nullptr);

    kit::View* backView();
    kit::Label* preLabel();
    kit::TextField* tfContent();

    // The caption takes its text's width plus 10 (at most 100); the field
    // the rest of the box but 5.
    void setPreText(const QString& text);
    void setContentText(const QString& text);
    QString editText();
    void setEditEnable(bool enabled);
    void layoutSubviews() override;

private:
    kit::View* m_backView = nullptr;
    kit::Label* m_preLabel = nullptr;
    kit::TextField* m_tfContent = nullptr;
    double m_preWidth = 0;
};

} // namespace ui
