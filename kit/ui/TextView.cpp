/*
 * Wraps a plain text editor in a View and puts a delegate between the user's edits and the text
 * the view reports. A change in the document reaches contentsChanged(), which compares it with
 * m_accepted, asks the delegate, and then either records the new text or puts the old one back.
 * Focus events and the responder calls both lead to editingBegan() and editingEnded(), which keep
 * m_editing and tell the Keyboard before the delegate. m_programmatic marks changes made by code,
 * which skip the delegate, and m_ending marks focus being dropped by the view itself.
 */
#include "TextView.h"

#include "Keyboard.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>

namespace kit {

class TextViewInput : public QPlainTextEdit {
public:
    TextViewInput(TextView* view) : QPlainTextEdit(view), m_view(view) {}

protected:
    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        if (m_view->isEditable()) m_view->editingBegan();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusOutEvent(e);
        // A popup such as the context menu takes focus only for a while, so editing goes on
        // beneath it.
        if (e->reason() != Qt::PopupFocusReason) m_view->editingEnded();
    }

private:
    TextView* m_view;
};

TextView::TextView(QWidget* parent) : TextView(QRectF(), parent) {}

TextView::TextView(const QRectF& frame, QWidget* parent) : View(frame, parent), m_edit(new TextViewInput(this)) {
    setProperty("kitTextInput", true);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setFont(systemFont(17));
    QPalette pal = m_edit->palette();
    // With a transparent base and an unfilled viewport, the background painted by View shows
    // through behind the text.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::black);
    m_edit->setPalette(pal);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->document()->setDocumentMargin(4);
    m_edit->setFocusPolicy(Qt::ClickFocus);
    m_edit->show();
    connect(m_edit->document(), &QTextDocument::contentsChanged, this, [this] { contentsChanged(); });
    // The View constructor sets the geometry without a layout pass, so the editor gets its first
    // size here.
    layoutSubviews();
}

TextView::~TextView() {
    if (Keyboard::firstResponder() == this) Keyboard::inputDidEnd(this);
}

void TextView::setText(const QString& text) {
    m_programmatic = true;
    m_edit->setPlainText(text);
    m_programmatic = false;
    // Read back rather than copied from the argument: the document turns "\r\n" into "\n", and
    // contentsChanged() compares against that form.
    m_accepted = m_edit->toPlainText();
}

QFont TextView::font() const { return m_edit->font(); }
void TextView::setFont(const QFont& font) { m_edit->setFont(font); }

void TextView::setTextColor(const QColor& color) {
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, color);
    m_edit->setPalette(pal);
}

void TextView::setTextAlignment(Qt::Alignment alignment) {
    QTextOption opt = m_edit->document()->defaultTextOption();
    opt.setAlignment(alignment);
    m_edit->document()->setDefaultTextOption(opt);
}

void TextView::setEditable(bool editable) {
    m_editable = editable;
    m_edit->setReadOnly(!editable);
    if (!editable && m_editing) resignFirstResponder();
    // setReadOnly() picks interaction flags of its own, so the ones that respect m_selectable are
    // applied again after it.
    setSelectable(m_selectable);
}

void TextView::setSelectable(bool selectable) {
    m_selectable = selectable;
    Qt::TextInteractionFlags flags = Qt::NoTextInteraction;
    // Editable wins over selectable: a view that is editable but not selectable still gets the
    // full editor flags. Only when both are off does it refuse focus.
    if (m_editable) flags = Qt::TextEditorInteraction;
    else if (selectable) flags = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    m_edit->setTextInteractionFlags(flags);
    m_edit->setFocusPolicy(flags == Qt::NoTextInteraction ? Qt::NoFocus : Qt::ClickFocus);
}

void TextView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
    m_edit->verticalScrollBar()->setEnabled(enabled);
}

double TextView::contentHeight() const {
    QTextDocument* doc = m_edit->document();
    double h = 0;
    auto* layout = m_edit->document()->documentLayout();
    // The layout of a plain text edit reports its document height in lines, not pixels, so the
    // block heights are added up. Three blocks of 20 with the margin of 4 give 60 + 8 = 68.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) h += layout->blockBoundingRect(b).height();
    return h + 2 * doc->documentMargin();
}

void TextView::contentsChanged() {
    const QString now = m_edit->toPlainText();
    // Formatting changes also raise this signal, with the text unchanged; they end here. While the
    // delegate is being asked, text() still returns the old text.
    if (m_programmatic || now == m_accepted) return;
    const int cursor = m_edit->textCursor().position();
    const TextEdit edit = TextEdit::between(m_accepted, now, cursor);
    if (m_delegate && !m_delegate->textViewShouldChange(this, edit.range, edit.replacement)) {
        // Refused: back to the text as it was, the cursor where the edit began.
        m_programmatic = true;
        const QString before = m_accepted;
        // A direct connection runs this before the function returns. The cursor lands at the end
        // of the replaced range in the old text: refusing a replacement of units 2 to 5 puts it at
        // 5. setPlainText() also clears the undo history.
        QMetaObject::invokeMethod(this, [this, before, at = edit.range.location + edit.range.length] {
            m_programmatic = true;
            m_edit->setPlainText(before);
            QTextCursor c = m_edit->textCursor();
            c.setPosition(std::clamp(at, 0, int(before.size())));
            m_edit->setTextCursor(c);
            m_programmatic = false;
        }, Qt::DirectConnection);
        m_programmatic = false;
        return;
    }
    m_accepted = now;
    if (m_delegate) m_delegate->textViewDidChange(this);
}

void TextView::editingBegan() {
    if (m_editing || !m_editable) return;
    if (m_delegate && !m_delegate->textViewShouldBeginEditing(this)) {
        m_ending = true;
        m_edit->clearFocus();
        m_ending = false;
        return;
    }
    m_editing = true;
    QPointer<TextView> self(this);
    // The view may be deleted in the course of this call, so self is checked before any member is
    // read again.
    Keyboard::inputDidBegin(this);
    if (self && m_delegate) m_delegate->textViewDidBeginEditing(this);
}

void TextView::editingEnded() {
    if (!m_editing || m_ending) return;
    // Cleared first, so the focus-out event caused by clearFocus() below returns early, and the
    // delegate finds isFirstResponder() already false.
    m_editing = false;
    m_ending = true;
    if (m_edit->hasFocus()) m_edit->clearFocus();
    m_ending = false;
    QPointer<TextView> self(this);
    Keyboard::inputDidEnd(this);
    if (self && m_delegate) m_delegate->textViewDidEndEditing(this);
}

bool TextView::becomeFirstResponder() {
    if (!m_editable) return false;
    m_edit->setFocus(Qt::OtherFocusReason);
    // setFocus() brings no focus event if the editor already has focus or its window is inactive,
    // hence the direct call. If the event did start editing, this one returns at once.
    editingBegan();
    return m_editing;
}

bool TextView::resignFirstResponder() {
    editingEnded();
    return true;
}

void TextView::layoutSubviews() {
    m_edit->setGeometry(QRect(QPoint(0, 0), QSizeF(frame().size()).toSize()));
}

} // namespace kit
