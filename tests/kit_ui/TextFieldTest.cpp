/*
 * Drives text fields and text views through the Qt editors inside them and checks what their
 * delegates and observers are told. Keys, pastes and inserts go to the inner editor; the control
 * turns them into a range and a replacement and offers these to a `Limit` delegate, which logs the
 * offer and accepts or refuses it by the resulting length. The tests then compare the control's
 * text with the last offer. Pastes read the application clipboard, so it is filled just before. A
 * table test covers `TextEdit`, whose `apply` the delegate also uses for its length check.
 */
#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// One change as the delegate was asked about it: the part of the old text to replace and what goes
// there. The defaulted comparison covers both members, so a test can match a whole offer at once.
struct Offer {
    TextRange range;
    QString replacement;
    bool operator==(const Offer&) const = default;
};

// Takes a change only while the result stays within `limit` UTF-16 units.
struct Limit : TextFieldDelegate, TextViewDelegate {
    // Tests may change this midway; the next offer is judged by the new value.
    int limit = 6;
    QList<Offer> offers;
    QStringList events;
    // Logs the offer before judging it, so refused changes are in `offers` too and a test can see
    // what was turned down. `current` must still be the text before the change, since the change
    // is applied to it here to get the new length: "北京abc" (5) with 3 more at 2 gives 8, which is
    // over 6.
    bool check(const QString& current, const TextRange& r, const QString& rep) {
        offers << Offer{r, rep};
        return TextEdit::apply(current, r, rep).size() <= limit;
    }
    bool textFieldShouldChange(TextField* f, const TextRange& r, const QString& rep) override {
        return check(f->text(), r, rep);
    }
    bool textViewShouldChange(TextView* v, const TextRange& r, const QString& rep) override {
        return check(v->text(), r, rep);
    }
    void textFieldDidBeginEditing(TextField*) override { events << QStringLiteral("begin"); }
    void textFieldDidEndEditing(TextField*) override { events << QStringLiteral("end"); }
    // Answering true lets the control go on with its own handling, so the log shows that the
    // delegate was asked without altering the outcome.
    bool textFieldShouldReturn(TextField*) override {
        events << QStringLiteral("return");
        return true;
    }
    bool textFieldShouldClear(TextField*) override {
        events << QStringLiteral("clear");
        return true;
    }
};

// Sends a press and a release straight to the widget, with no wait for the event loop, so the
// effect can be checked on the next line. Typed characters come from `text`, not from the key
// code; Backspace and Delete work by the code alone and leave `text` empty. `sendEvent` does not
// take ownership, so the events can live on the stack.
void key(QWidget* w, int k, const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST(TextField, ChangeHookSeesUtf16RangesForTypingPastingAndDeleting) {
    TextField field(QRectF(0, 0, 200, 40));
    Limit limit;
    field.setDelegate(&limit);
    field.setText(QStringLiteral("北京ab"));   // by code: not offered
    EXPECT_TRUE(limit.offers.isEmpty());
    QLineEdit* edit = field.lineEdit();
    edit->setCursorPosition(4);

    key(edit, Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(field.text(), QStringLiteral("北京abc"));
    // An insertion has an empty range: 4 is the cursor's place after the four units of "北京ab", and
    // 0 units are replaced. The outer brackets keep the macro from splitting its arguments at the
    // commas inside the braces.
    EXPECT_EQ(limit.offers.last(), (Offer{{4, 0}, QStringLiteral("c")}));

    // A paste that would pass the limit is refused whole.
    QApplication::clipboard()->setText(QStringLiteral("上海市"));
    edit->setCursorPosition(2);
    edit->paste();
    // 5 units plus 3 is 8, over the limit of 6. Both texts are checked because the control and the
    // inner editor must agree after a refusal.
    EXPECT_EQ(field.text(), QStringLiteral("北京abc"));
    EXPECT_EQ(edit->text(), QStringLiteral("北京abc"));
    EXPECT_EQ(limit.offers.last(), (Offer{{2, 0}, QStringLiteral("上海市")}));

    // One that fits is taken where the cursor is.
    QApplication::clipboard()->setText(QStringLiteral("市"));
    edit->setCursorPosition(2);
    edit->paste();
    // 5 plus 1 is exactly 6, and the limit itself is still allowed.
    EXPECT_EQ(field.text(), QStringLiteral("北京市abc"));
    EXPECT_EQ(limit.offers.last(), (Offer{{2, 0}, QStringLiteral("市")}));

    // A selection replaced by typing, then deletions.
    edit->setSelection(0, 3);
    key(edit, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(field.text(), QStringLiteral("xabc"));
    // Typing over a selection is one offer, not a deletion followed by an insertion: the three
    // units "北京市" are replaced by "x".
    EXPECT_EQ(limit.offers.last(), (Offer{{0, 3}, QStringLiteral("x")}));
    edit->setCursorPosition(4);
    key(edit, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("xab"));
    // Backspace at 4 removes the unit before the cursor, so the range starts at 3. Delete at 0,
    // below, removes the one after it, so that range starts at the cursor.
    EXPECT_EQ(limit.offers.last(), (Offer{{3, 1}, QString()}));
    edit->setCursorPosition(0);
    key(edit, Qt::Key_Delete);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    EXPECT_EQ(limit.offers.last(), (Offer{{0, 1}, QString()}));

    // A character outside the basic plane counts two units.
    edit->setCursorPosition(2);
    edit->insert(QStringLiteral("😀"));
    EXPECT_EQ(limit.offers.last(), (Offer{{2, 0}, QStringLiteral("😀")}));
    // "ab" plus the two units of the surrogate pair is 4. With the limit lowered to 4, one more
    // letter would make 5, so the next insert changes nothing.
    EXPECT_EQ(field.text().size(), 4);
    limit.limit = 4;
    edit->insert(QStringLiteral("a"));
    EXPECT_EQ(field.text().size(), 4);
}

// Two fields with a delegate each, so the events of one cannot be mistaken for those of the other
// when editing moves between them.
TEST(TextField, EditingEventsKeyboardNoticesReturnAndClear) {
    TextField a(QRectF(0, 0, 200, 40)), b(QRectF(0, 50, 200, 40));
    Limit da, db;
    a.setDelegate(&da);
    b.setDelegate(&db);
    QStringList notices;
    auto& nc = NotificationCenter::defaultCenter();
    nc.addObserver(Keyboard::willShowNotification(), [&](const Notification& n) {
        notices << QStringLiteral("show %1").arg(n.userInfo.value(QStringLiteral("height")).toDouble());
    });
    nc.addObserver(Keyboard::willHideNotification(), [&](const Notification&) { notices << QStringLiteral("hide"); });

    EXPECT_TRUE(a.becomeFirstResponder());
    EXPECT_TRUE(a.isFirstResponder());
    EXPECT_EQ(notices, QStringList{QStringLiteral("show 216")});
    // Moving to another field ends the first without hiding the keyboard.
    b.becomeFirstResponder();
    EXPECT_FALSE(a.isFirstResponder());
    EXPECT_EQ(da.events, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
    // Moving on posts a second show and no hide in between; a hide would make this 3.
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices.last(), QStringLiteral("show 216"));

    // Return asks the delegate and ends editing when the exit action listens.
    int exits = 0;
    b.addAction(ControlEvent::EditingDidEndOnExit, [&] { ++exits; });
    // The order in the log matters: the delegate is asked about Return first, and only then does
    // editing end and the keyboard hide.
    key(b.lineEdit(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(b.isFirstResponder());
    EXPECT_EQ(notices.last(), QStringLiteral("hide"));
    EXPECT_EQ(db.events, (QStringList{QStringLiteral("begin"), QStringLiteral("return"), QStringLiteral("end")}));

    // The clear button shows while editing with text, asks, and empties.
    int changes = 0;
    a.addAction(ControlEvent::EditingChanged, [&] { ++changes; });
    a.setClearButtonMode(ViewMode::WhileEditing);
    a.setText(QStringLiteral("12"));
    // The field has text but is not being edited, and `WhileEditing` needs both.
    EXPECT_FALSE(a.isClearButtonShown());
    a.becomeFirstResponder();
    EXPECT_TRUE(a.isClearButtonShown());
    a.pressClearButton();
    EXPECT_EQ(a.text(), QString());
    // The action was already added when `setText` put "12" in, so a count of 1 shows that text set
    // by code does not raise `EditingChanged` while the clear button does.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(da.events.contains(QStringLiteral("clear")));

    // A disabled field cannot begin.
    a.resignFirstResponder();
    // Editing was ended first, so the refusal below concerns a fresh start and not a field that is
    // already first responder.
    a.setEnabled(false);
    EXPECT_FALSE(a.becomeFirstResponder());
    Keyboard::reset();
}

// The same delegate check on the multi-line view. The text is 6 units and the paste 7, which makes
// 13 against a limit of 10.
TEST(TextView, ChangeHookRefusesLongPasteAndTakesDeletions) {
    TextView view(QRectF(0, 0, 300, 100));
    Limit limit;
    limit.limit = 10;
    view.setDelegate(&limit);
    view.setText(QStringLiteral("意见反馈ok"));
    QPlainTextEdit* edit = view.textEdit();
    QTextCursor c = edit->textCursor();
    c.setPosition(6);
    // `textCursor()` returns a copy, so the moved cursor has to be handed back before it has any
    // effect on the editor.
    edit->setTextCursor(c);
    QApplication::clipboard()->setText(QStringLiteral("这段文字太长了"));
    edit->paste();
    EXPECT_EQ(view.text(), QStringLiteral("意见反馈ok"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("意见反馈ok"));
    EXPECT_EQ(limit.offers.last(), (Offer{{6, 0}, QStringLiteral("这段文字太长了")}));
    key(edit, Qt::Key_Backspace);
    EXPECT_EQ(view.text(), QStringLiteral("意见反馈o"));
    // The range starts at 5, so the refused paste left the cursor at 6, behind the "k".
    EXPECT_EQ(limit.offers.last(), (Offer{{5, 1}, QString()}));
    // The inserted character is the event's text, "好", whatever the key code says.
    key(edit, Qt::Key_A, QStringLiteral("好"));
    EXPECT_EQ(view.text(), QStringLiteral("意见反馈o好"));
    view.setEditable(false);
    EXPECT_FALSE(view.becomeFirstResponder());
}

// A change is worked out from the text before, the text after and the cursor after. The cursor
// settles what the texts alone cannot: "aa" to "aaa" may be an insertion at 0, 1 or 2. Cursor 1
// means the new letter ends at 1 and so began at 0; cursor 3 puts it at 2. A cursor past the end,
// 7 in a text of 3, must still give a usable range.
TEST(TextEdit, WorksOutRangesFromTheCursor) {
    struct Case { QString before, after; int cursor; TextRange range; QString rep; };
    const Case cases[] = {
        {QStringLiteral("aa"), QStringLiteral("aaa"), 1, {0, 0}, QStringLiteral("a")},   // typed at the start
        {QStringLiteral("aa"), QStringLiteral("aaa"), 3, {2, 0}, QStringLiteral("a")},
        {QStringLiteral("abc"), QStringLiteral("ac"), 1, {1, 1}, QString()},
        {QStringLiteral("北京"), QStringLiteral("上海"), 2, {0, 2}, QStringLiteral("上海")},
        {QStringLiteral("abc"), QStringLiteral("xbc"), 7, {0, 1}, QStringLiteral("x")},   // cursor out of range
    };
    for (const Case& c : cases) {
        const TextEdit e = TextEdit::between(c.before, c.after, c.cursor);
        EXPECT_EQ(e.range, c.range) << c.before.toStdString() << " -> " << c.after.toStdString();
        EXPECT_EQ(e.replacement, c.rep);
        // The round trip must hold whichever range was picked: applying the change to the old text
        // gives the new text exactly.
        EXPECT_EQ(TextEdit::apply(c.before, e.range, e.replacement), c.after);
    }
}

// Height is the line count times the line spacing plus 8. The tolerance of half a line allows for
// rounding but still tells three lines from two or four. The second text checks that the height
// shrinks again.
TEST(TextView, ContentHeightFollowsTheLines) {
    TextView view(QRectF(0, 0, 300, 100));
    view.setFont(systemFont(17));
    view.setText(QStringLiteral("一\n二\n三"));
    const double line = QFontMetricsF(systemFont(17)).lineSpacing();
    EXPECT_NEAR(view.contentHeight(), 3 * line + 8, line / 2);
    view.setText(QStringLiteral("一"));
    EXPECT_NEAR(view.contentHeight(), line + 8, line / 2);
}
