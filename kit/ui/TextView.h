#pragma once
// A multi-line text area around a QPlainTextEdit: display only, or editable
// with a delegate whose shouldChange(range, replacement) sees every change in
// UTF-16 units of the current text and may refuse it (the text then stays
// as it was).

#include "TextEdit.h"
#include "View.h"

class QPlainTextEdit;

namespace kit {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView*) { return true; }
    virtual void textViewDidBeginEditing(TextView*) {}
    virtual void textViewDidEndEditing(TextView*) {}
    virtual bool textViewShouldChange(TextView*, const TextRange& range, const QString& replacement) {
        (void)range;
        (void)replacement;
        return true;
    }
    virtual void textViewDidChange(TextView*) {}
};

class TextView : public View {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    explicit TextView(const QRectF& frame, QWidget* parent = nullptr);
    ~TextView() override;

    QString text() const { return m_accepted; }
    // By code: no delegate call.
    void setText(const QString& text);
    QFont font() const;
    void setFont(const QFont& font);
    void setTextColor(const QColor& color);
    void setTextAlignment(Qt::Alignment alignment);

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    // Height the text needs at the current width.
    double contentHeight() const;

    TextViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextViewDelegate* delegate) { m_delegate = delegate; }

    bool isFirstResponder() const { return m_editing; }
    Q_INVOKABLE bool becomeFirstResponder();
    Q_INVOKABLE bool resignFirstResponder();

    QPlainTextEdit* textEdit() const { return m_edit; }

    void layoutSubviews() override;

private:
    friend class TextViewInput;
    void contentsChanged();
    void editingBegan();
    void editingEnded();

    QPlainTextEdit* m_edit;
    TextViewDelegate* m_delegate = nullptr;
    QString m_accepted;
    bool m_programmatic = false;
    bool m_editable = true;
    bool m_selectable = true;
    bool m_scrollEnabled = true;
    bool m_editing = false;
    bool m_ending = false;
};

} // namespace kit
