/*
 * Wraps a QLineEdit so that user edits, focus changes and the return key pass through the field
 * and its delegate. A candidate text goes from the validator to offerChange, and only once
 * QLineEdit has taken it do the text signals copy it to the accepted text, which text() answers
 * from. Focus events and the responder calls meet in editingBegan and editingEnded, where the
 * editing flag makes repeated calls harmless. Changes of text, mode or editing state go through
 * updateAccessories, which also lays the field out again.
 */
#include "TextField.h"

#include "Button.h"
#include "Keyboard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QValidator>

namespace kit {

// The QLineEdit inside: reports focus and the return key to the field.
class TextFieldInput : public QLineEdit {
public:
    TextFieldInput(TextField* field) : QLineEdit(field), m_field(field) {}

protected:
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        m_field->editingBegan();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        // A popup (the context menu) takes focus without ending editing.
        if (e->reason() != Qt::PopupFocusReason) m_field->editingEnded();
    }
    // Return and Enter stop here, so QLineEdit never emits its own returnPressed signal for them.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            m_field->pressReturn();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    TextField* m_field;
};

// Offers every candidate text to the field, which asks its delegate.
class TextFieldValidator : public QValidator {
public:
    TextFieldValidator(TextField* field) : QValidator(field), m_field(field) {}
    // Answers only Acceptable or Invalid, with no intermediate state: QLineEdit undoes an edit
    // found Invalid, which is how a refusal keeps the old text.
    State validate(QString& input, int& pos) const override {
        return m_field->offerChange(input, pos) ? Acceptable : Invalid;
    }

private:
    TextField* m_field;
};

namespace {
Image clearGlyph() {
    QImage img(QSize(30, 30), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before the disc and cross are
    // drawn.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(180, 180, 186));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 28, 28));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(20, 20));
    p.drawLine(QPointF(20, 10), QPointF(10, 20));
    return Image(img, 2.0);
}
} // namespace

TextField::TextField(QWidget* parent) : TextField(QRectF(), parent) {}

TextField::TextField(const QRectF& frame, QWidget* parent)
    : Control(frame, parent), m_edit(new TextFieldInput(this)), m_clearButton(nullptr) {
    setProperty("kitTextInput", true);
    m_edit->setFrame(false);
    // Focus comes from a tap or from code, never from a window becoming active.
    m_edit->setFocusPolicy(Qt::ClickFocus);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, m_textColor);
    pal.setColor(QPalette::PlaceholderText, QColor(199, 199, 205));
    m_edit->setPalette(pal);
    m_edit->setFont(systemFont(17));
    m_edit->setValidator(new TextFieldValidator(this));
    m_edit->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_edit->show();

    auto* clear = new Button(QRectF(0, 0, 22, 22));
    clear->setImage(clearGlyph());
    clear->addAction(ControlEvent::TouchUpInside, [this] { pressClearButton(); });
    m_clearButton = clear;
    View::addSubview(clear);
    clear->hide();

    // QLineEdit emits textChanged for changes by code as well as by the user, but textEdited only
    // for the user's. Of these two handlers only the second sends EditingChanged, which keeps
    // setText silent.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_accepted = t;
        updateAccessories();
    });
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The edit reports the change before textChanged: listeners read
        // the new text.
        m_accepted = t;
        updateAccessories();
        sendActions(ControlEvent::EditingChanged);
    });
    layoutSubviews();
}

// Withdraws the field from Keyboard if it is still the first responder. No delegate call or
// control event is made from here.
TextField::~TextField() {
    if (Keyboard::firstResponder() == this) Keyboard::inputDidEnd(this);
}

QString TextField::text() const { return m_accepted; }

void TextField::setText(const QString& text) {
    // QLineEdit consults its validator for text set by code too. The flag makes offerChange accept
    // without asking the delegate, and must be cleared before user edits arrive.
    m_programmatic = true;
    m_edit->setText(text);
    m_programmatic = false;
    // Read back from the input, since QLineEdit can shorten a text to its maximum length.
    m_accepted = m_edit->text();
    updateAccessories();
}

QString TextField::placeholder() const { return m_edit->placeholderText(); }
void TextField::setPlaceholder(const QString& placeholder) { m_edit->setPlaceholderText(placeholder); }

void TextField::setPlaceholderColor(const QColor& color) {
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::PlaceholderText, color);
    m_edit->setPalette(pal);
}

QFont TextField::font() const { return m_edit->font(); }
void TextField::setFont(const QFont& font) { m_edit->setFont(font); }

void TextField::setTextColor(const QColor& color) {
    m_textColor = color;
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, color);
    m_edit->setPalette(pal);
}

void TextField::setTextAlignment(Qt::Alignment alignment) {
    // Only the horizontal part of the caller's alignment is used; the text is always centred
    // vertically.
    m_edit->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

void TextField::setBorderStyle(BorderStyle style) {
    m_border = style;
    layoutSubviews();
    update();
}

bool TextField::isSecureTextEntry() const { return m_edit->echoMode() == QLineEdit::Password; }

void TextField::setSecureTextEntry(bool secure) {
    m_edit->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setClearButtonMode(ViewMode mode) {
    m_clearMode = mode;
    updateAccessories();
}

// isHidden reads the button's own flag, whereas isVisible would also be false while the window is
// not on screen.
bool TextField::isClearButtonShown() const { return !m_clearButton->isHidden(); }

void TextField::pressClearButton() {
    // The delegate is asked even when the field is empty, but EditingChanged follows only if there
    // was text to remove. It is sent by hand because setText does not send it.
    if (m_delegate && !m_delegate->textFieldShouldClear(this)) return;
    if (m_accepted.isEmpty()) return;
    setText(QString());
    sendActions(ControlEvent::EditingChanged);
}

void TextField::setKeyboardType(KeyboardType type) {
    m_keyboard = type;
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (type) {
    case KeyboardType::NumberPad: hints = Qt::ImhDigitsOnly; break;
    case KeyboardType::DecimalPad: hints = Qt::ImhFormattedNumbersOnly; break;
    case KeyboardType::PhonePad: hints = Qt::ImhDialableCharactersOnly; break;
    case KeyboardType::Email: hints = Qt::ImhEmailCharactersOnly; break;
    case KeyboardType::Url: hints = Qt::ImhUrlCharactersOnly; break;
    default: break;
    }
    // This call replaces the whole set of hints, so the hidden-text hint of a secure field has to
    // be added again.
    m_edit->setInputMethodHints(hints | (isSecureTextEntry() ? Qt::ImhHiddenText : Qt::ImhNone));
}

void TextField::setLeftView(QWidget* view) {
    // Setting the same view again must stop here, or the view still in use would be scheduled for
    // deletion.
    if (m_leftView == view) return;
    if (m_leftView) m_leftView->deleteLater();
    m_leftView = view;
    if (view) View::addSubview(view);
    updateAccessories();
}

void TextField::setLeftViewMode(ViewMode mode) {
    m_leftMode = mode;
    updateAccessories();
}

void TextField::setRightView(QWidget* view) {
    if (m_rightView == view) return;
    if (m_rightView) m_rightView->deleteLater();
    m_rightView = view;
    if (view) View::addSubview(view);
    updateAccessories();
}

void TextField::setRightViewMode(ViewMode mode) {
    m_rightMode = mode;
    updateAccessories();
}

void TextField::setEnabled(bool enabled) {
    // Resigning before the field is disabled lets the delegate be asked and the end notifications
    // go out. A refusal does not stop the disabling.
    if (!enabled && m_editing) resignFirstResponder();
    Control::setEnabled(enabled);
    m_edit->setEnabled(enabled);
}

// Decides on a candidate without storing it. Unchanged text is accepted without asking, so
// revalidation does not reach the delegate. With "cat" accepted, typing "s" offers "cats" with the
// cursor at 4, giving range (3, 0) and replacement "s"; deleting the "a" offers "ct" with the
// cursor at 1, giving range (1, 1) and an empty replacement.
bool TextField::offerChange(const QString& candidate, int cursor) {
    if (m_programmatic || candidate == m_accepted) return true;
    if (!m_delegate) return true;
    const TextEdit edit = TextEdit::between(m_accepted, candidate, cursor);
    return m_delegate->textFieldShouldChange(this, edit.range, edit.replacement);
}

void TextField::editingBegan() {
    if (m_editing) return;
    // A refusal gives the focus back. The editing flag is still off, so the focus-out this causes
    // sends no end notifications.
    if (m_delegate && !m_delegate->textFieldShouldBeginEditing(this)) {
        m_ending = true;
        m_edit->clearFocus();
        m_ending = false;
        return;
    }
    // Set before anything outside is called, so a nested call returns at the first check.
    m_editing = true;
    // Keyboard and the listeners run outside code that may delete the field, so the guarded
    // pointer is tested before members are touched again.
    QPointer<TextField> self(this);
    Keyboard::inputDidBegin(this);
    if (!self) return;
    updateAccessories();
    sendActions(ControlEvent::EditingDidBegin);
    if (self && m_delegate) m_delegate->textFieldDidBeginEditing(this);
}

// Reached from a lost focus or from resignFirstResponder; only the latter asks the delegate for
// permission. The input may still hold the focus in that case, and clearing it calls back into
// this method, which returns because the editing flag is already off. Listeners hear of the end
// before the delegate does.
void TextField::editingEnded() {
    if (!m_editing || m_ending) return;
    m_editing = false;
    m_ending = true;
    if (m_edit->hasFocus()) m_edit->clearFocus();
    m_ending = false;
    QPointer<TextField> self(this);
    Keyboard::inputDidEnd(this);
    if (!self) return;
    updateAccessories();
    sendActions(ControlEvent::EditingDidEnd);
    if (self && m_delegate) m_delegate->textFieldDidEndEditing(this);
}

// Answers whether editing is on afterwards, so a refusal by the delegate comes back as false.
bool TextField::becomeFirstResponder() {
    if (!isEnabled()) return false;
    m_edit->setFocus(Qt::OtherFocusReason);
    editingBegan();   // also when the window is not active and no focus event comes
    return m_editing;
}

bool TextField::resignFirstResponder() {
    if (!m_editing) return true;
    if (m_delegate && !m_delegate->textFieldShouldEndEditing(this)) return false;
    editingEnded();
    return true;
}

void TextField::pressReturn() {
    if (m_delegate && !m_delegate->textFieldShouldReturn(this)) return;
    QPointer<TextField> self(this);
    // Counted before sending, because a listener may change the actions or delete the field.
    // Without listeners, return leaves the field editing.
    const bool listened = actionCount(ControlEvent::EditingDidEndOnExit) > 0;
    sendActions(ControlEvent::EditingDidEndOnExit);
    if (self && listened) resignFirstResponder();
}

static bool modeShows(ViewMode mode, bool editing) {
    switch (mode) {
    case ViewMode::Never: return false;
    case ViewMode::WhileEditing: return editing;
    case ViewMode::UnlessEditing: return !editing;
    case ViewMode::Always: return true;
    }
    return false;
}

void TextField::updateAccessories() {
    m_clearButton->setVisible(modeShows(m_clearMode, m_editing) && !m_accepted.isEmpty() && isEnabled());
    if (m_leftView) m_leftView->setVisible(modeShows(m_leftMode, m_editing));
    if (m_rightView) m_rightView->setVisible(modeShows(m_rightMode, m_editing));
    // Hidden accessories give their room to the text, so each change of visibility needs a new
    // layout.
    layoutSubviews();
}

// Side views sit flush with the edges, replacing the padding when they are wider than it; the
// clear button then takes 22 plus a gap of 4 from the right. A bordered field 200 wide with only
// the clear button has left 7 and right 193: the button goes to x 171, right drops to 167, and the
// input gets 160.
void TextField::layoutSubviews() {
    if (!m_edit) return;
    const QSizeF size = frame().size();
    const double pad = m_border == BorderStyle::None ? 0 : 7;
    double left = pad, right = size.width() - pad;
    auto sizeOf = [](QWidget* w) {
        if (auto* v = qobject_cast<View*>(w)) return v->frame().size();
        return QSizeF(w->size());
    };
    auto place = [](QWidget* w, const QRectF& r) {
        // A View takes the fractional frame; a plain widget only accepts whole pixels, so its
        // rectangle is rounded.
        if (auto* v = qobject_cast<View*>(w)) v->setFrame(r);
        else w->setGeometry(r.toRect());
    };
    if (m_leftView && !m_leftView->isHidden()) {
        const QSizeF s = sizeOf(m_leftView);
        place(m_leftView, QRectF(0, (size.height() - s.height()) / 2, s.width(), s.height()));
        left = std::max(left, s.width());
    }
    if (m_rightView && !m_rightView->isHidden()) {
        const QSizeF s = sizeOf(m_rightView);
        place(m_rightView, QRectF(size.width() - s.width(), (size.height() - s.height()) / 2, s.width(), s.height()));
        right = std::min(right, size.width() - s.width());
    }
    if (m_clearButton && !m_clearButton->isHidden()) {
        m_clearButton->setFrame(QRectF(right - 22, (size.height() - 22) / 2, 22, 22));
        right -= 26;
    }
    // Accessories wider than the field would make the width negative, so it stops at zero.
    m_edit->setGeometry(QRectF(left, 0, std::max(0.0, right - left), size.height()).toRect());
}

void TextField::drawRect(QPainter& p, const QRectF& rect) {
    if (m_border == BorderStyle::None) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(204, 204, 204), 1));
    p.setBrush(Qt::white);
    // Half the pen's width is taken off each side to keep the border stroke inside the rectangle.
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_border == BorderStyle::RoundedRect) p.drawRoundedRect(r, 5, 5);
    else p.drawRect(r);
    p.restore();
}

} // namespace kit
