#pragma once
// A row holding one text field, inset 10 points on every side.

#include "kit/ui/TableViewCell.h"

namespace ui {

class UITextFieldEx;

class TextEditorCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit TextEditorCell(Style style = Style::Default, const QString& reuseIdentifier = {},
                            QWidget* parent = nullptr);

    UITextFieldEx* textEditor();
    void layoutSubviews() override;

private:
    UITextFieldEx* m_textEditor = nullptr;
};

} // namespace ui
