#pragma once
// A one-line text input around a QLineEdit: placeholder, font, secure entry,
// clear button, left and right views, return-key and keyboard hints, and a
// delegate with the platform's meaning. Every change the user makes —
// typing, pasting, cutting, deleting, input methods — is first offered to
// shouldChange(range, replacement) with the range in UTF-16 units of the
// current text; a refused change leaves the text as it was.

#include "Control.h"
#include "TextEdit.h"

class QLineEdit;

namespace kit {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField*) { return true; }
    virtual void textFieldDidBeginEditing(TextField*) {}
    virtual bool textFieldShouldEndEditing(TextField*) { return true; }
    virtual void textFieldDidEndEditing(TextField*) {}
    virtual bool textFieldShouldChange(TextField*, const TextRange& range, const QString& replacement) {
        (void)range;
        (void)replacement;
        return true;
    }
    virtual bool textFieldShouldClear(TextField*) { return true; }
    virtual bool textFieldShouldReturn(TextField*) { return true; }
};

enum class ReturnKeyType { Default, Go, Next, Done, Search, Send };
enum class KeyboardType { Default, Ascii, NumberPad, DecimalPad, PhonePad, Email, Url, NumbersAndPunctuation };
enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control {
    Q_OBJECT
public:
    enum class BorderStyle { None, Line, RoundedRect };

    explicit TextField(QWidget* parent = nullptr);
    explicit TextField(const QRectF& frame, QWidget* parent = nullptr);
    ~TextField() override;

    QString text() const;
    // Sets the text by code: no delegate call, no EditingChanged.
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    void setPlaceholderColor(const QColor& color);
    QFont font() const;
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    void setTextAlignment(Qt::Alignment alignment);
    BorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(BorderStyle style);

    bool isSecureTextEntry() const;
    void setSecureTextEntry(bool secure);
    ViewMode clearButtonMode() const { return m_clearMode; }
    void setClearButtonMode(ViewMode mode);
    bool isClearButtonShown() const;
    // Presses the clear button (asks shouldClear first).
    void pressClearButton();

    // Hints for the keyboard a phone would show.
    ReturnKeyType returnKeyType() const { return m_returnKey; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKey = type; }
    KeyboardType keyboardType() const { return m_keyboard; }
    void setKeyboardType(KeyboardType type);

    // Views inside the field at the left and right (owned).
    QWidget* leftView() const { return m_leftView; }
    void setLeftView(QWidget* view);
    void setLeftViewMode(ViewMode mode);
    QWidget* rightView() const { return m_rightView; }
    void setRightView(QWidget* view);
    void setRightViewMode(ViewMode mode);

    void setEnabled(bool enabled) override;

    TextFieldDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }

    bool isEditing() const { return m_editing; }
    bool isFirstResponder() const { return m_editing; }
    Q_INVOKABLE bool becomeFirstResponder();
    Q_INVOKABLE bool resignFirstResponder();
    // The return key: asks shouldReturn, then sends EditingDidEndOnExit
    // (and ends editing when something listens for it).
    void pressReturn();

    // The Qt input inside (tests type into it with real key events).
    QLineEdit* lineEdit() const { return m_edit; }

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    friend class TextFieldInput;
    friend class TextFieldValidator;
    bool offerChange(const QString& candidate, int cursor);
    void acceptedChange();
    void editingBegan();
    void editingEnded();
    void updateAccessories();

    QLineEdit* m_edit;
    View* m_clearButton;
    QWidget* m_leftView = nullptr;
    QWidget* m_rightView = nullptr;
    ViewMode m_leftMode = ViewMode::Never;
    ViewMode m_rightMode = ViewMode::Never;
    ViewMode m_clearMode = ViewMode::Never;
    ReturnKeyType m_returnKey = ReturnKeyType::Default;
    KeyboardType m_keyboard = KeyboardType::Default;
    BorderStyle m_border = BorderStyle::None;
    QColor m_textColor = Qt::black;
    TextFieldDelegate* m_delegate = nullptr;
    QString m_accepted;       // the text as last accepted
    bool m_programmatic = false;
    bool m_editing = false;
    bool m_ending = false;
};

} // namespace kit
