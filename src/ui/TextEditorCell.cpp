/*
 * Builds the row's text field on first request and keeps it inset as the row changes size; laying
 * out a row asks for the field too, so the pointer is null only before both.
 */
#include "TextEditorCell.h"

#include "UITextFieldEx.h"

namespace ui {

TextEditorCell::TextEditorCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {}

UITextFieldEx* TextEditorCell::textEditor() {
    if (!m_textEditor) {
        m_textEditor = new UITextFieldEx();
        m_textEditor->setFont(kit::systemFont(17));
        m_textEditor->setClearButtonMode(kit::ViewMode::WhileEditing);
        contentView()->addSubview(m_textEditor);
    }
    return m_textEditor;
}

void TextEditorCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const QSizeF size = frame().size();
    // A 320 by 44 row gives a 300 by 24 field.
    textEditor()->setFrame(QRectF(10, 10, size.width() - 20, size.height() - 20));
}

} // namespace ui
