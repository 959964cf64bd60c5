/*
 * Shows a dimmed overlay with a panel of options and a separate cancel panel at the bottom, and
 * reports the chosen button by index. The constructor builds the buttons hidden; show() attaches
 * the sheet to a host, lays it out and adds it to the shared list of open sheets. Button taps,
 * taps on the dimmed area and clickButton() calls meet in clickButton(int), which dismisses the
 * sheet before calling onClicked. A sheet serves once, since dismissal also schedules its
 * deletion.
 */
#include "ActionSheet.h"

#include "Button.h"
#include "Keyboard.h"
#include "Label.h"
#include "OverlayHost.h"

#include <QMouseEvent>

namespace kit {

namespace {
// Open sheets in the order shown, the last on top. The list does not own them; QPointer entries
// turn null if a host deletes its sheet.
QList<QPointer<ActionSheet>> g_sheets;
constexpr double kRow = 57;
constexpr double kMargin = 8;
const QColor kBlue(0, 122, 255);
} // namespace

ActionSheet::ActionSheet(const QString& title, const QStringList& options, const QString& cancelTitle)
    : View(QRectF(0, 0, 320, 568)),
      m_title(title),
      m_options(options),
      m_cancel(cancelTitle),
      m_panel(new View),
      m_cancelPanel(new View),
      m_titleLabel(new Label) {
    setProperty("kitOverlay", true);
    // Black at alpha 102 of 255, which is 40 percent.
    setBackgroundColor(QColor(0, 0, 0, 102));
    for (View* p : {m_panel, m_cancelPanel}) {
        p->setBackgroundColor(QColor(250, 250, 250));
        p->setCornerRadius(13);
        p->setClipsToBounds(true);
        addSubview(p);
    }
    m_titleLabel->setFont(boldSystemFont(13));
    m_titleLabel->setTextColor(QColor(143, 143, 143));
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_titleLabel->setText(title);
    m_panel->addSubview(m_titleLabel);
    QImage pressed(1, 1, QImage::Format_ARGB32);
    pressed.fill(QColor(0, 0, 0, 25));
    // Options take the indexes from 0 and cancel comes last: two options plus cancel give buttons
    // 0, 1 and 2, with cancel at 2.
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto* b = new Button;
        const bool cancel = i == cancelButtonIndex();
        b->setTitle(buttonTitle(i));
        b->setTitleColor(kBlue);
        b->setTitleFont(cancel ? boldSystemFont(20) : systemFont(20));
        b->setBackgroundImage(Image(pressed), ControlState::Highlighted);
        b->addAction(ControlEvent::TouchUpInside, [this, i] { clickButton(i); });
        (cancel ? m_cancelPanel : m_panel)->addSubview(b);
        m_buttons << b;
        // Added after its button, so the line is drawn over that row's top edge. Cancel gets one
        // too, keeping m_lines and m_buttons the same length; layout hides it.
        auto* line = new View;
        line->setBackgroundColor(QColor(219, 219, 223));
        m_panel->addSubview(line);
        m_lines << line;
    }
    m_cancelPanel->setHidden(m_cancel.isEmpty());
    hide();
}

ActionSheet::~ActionSheet() { g_sheets.removeAll(QPointer<ActionSheet>(this)); }

int ActionSheet::numberOfButtons() const { return int(m_options.size()) + (m_cancel.isEmpty() ? 0 : 1); }

// Out-of-range indexes give an empty string. So does -1 without a cancel button, as m_cancel is
// then empty.
QString ActionSheet::buttonTitle(int index) const {
    if (index >= 0 && index < m_options.size()) return m_options[index];
    return index == cancelButtonIndex() ? m_cancel : QString();
}

int ActionSheet::cancelButtonIndex() const { return m_cancel.isEmpty() ? -1 : int(m_options.size()); }

void ActionSheet::setCancelButtonColor(const QColor& color) {
    if (cancelButtonIndex() >= 0) m_buttons[cancelButtonIndex()]->setTitleColor(color);
}

void ActionSheet::show(QWidget* over) {
    if (m_shown) return;
    m_shown = true;
    Keyboard::endEditing();
    QWidget* host = OverlayHost::hostFor(over);
    // Qt hides a widget when its parent is set, so this must come before QWidget::show(). The
    // frame follows the host's size, and layout depends on the frame.
    setParent(host);
    setFrame(host ? QRectF(0, 0, host->width(), host->height()) : QRectF(0, 0, 320, 568));
    layoutSubviews();
    QWidget::show();
    if (parentWidget()) raise();
    g_sheets << QPointer<ActionSheet>(this);
}

bool ActionSheet::clickButton(int index) {
    if (!m_shown || index < 0 || index >= numberOfButtons()) return false;
    // Dismissing first lets the handler open another sheet without this one still listed, and
    // makes a second click return false. The pointer passed on stays valid during the call because
    // deletion waits for the event loop.
    dismiss();
    if (onClicked) onClicked(this, index);
    return true;
}

// With repeated titles the first button wins.
bool ActionSheet::clickButton(const QString& title) {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (buttonTitle(i) == title) return clickButton(i);
    return false;
}

void ActionSheet::dismiss() {
    if (!m_shown) return;
    m_shown = false;
    g_sheets.removeAll(QPointer<ActionSheet>(this));
    hide();
    deleteLater();
}

QList<ActionSheet*> ActionSheet::visibleSheets() {
    QList<ActionSheet*> out;
    for (const auto& p : g_sheets)
        if (p) out << p.data();
    return out;
}

ActionSheet* ActionSheet::topSheet() {
    const auto all = visibleSheets();
    return all.isEmpty() ? nullptr : all.last();
}

void ActionSheet::resetAll() {
    // visibleSheets() returns a copy, so dismiss() can remove entries from g_sheets during the
    // loop.
    for (ActionSheet* s : visibleSheets()) s->dismiss();
    g_sheets.clear();
}

// Accepting the press keeps it from reaching the widgets behind and makes the release come here.
void ActionSheet::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ActionSheet::mouseReleaseEvent(QMouseEvent* event) {
    // A tap on the dimmed area cancels.
    event->accept();
    // Without a cancel button the tap is swallowed and the sheet stays open.
    if (cancelButtonIndex() >= 0) clickButton(cancelButtonIndex());
}

void ActionSheet::layoutSubviews() {
    const QSizeF size = frame().size();
    const double w = size.width() - 2 * kMargin;
    double y = 0;
    if (!m_title.isEmpty()) {
        const QSizeF t = m_titleLabel->sizeThatFits(QSizeF(w - 32, 0));
        m_titleLabel->setFrame(QRectF(16, 14, w - 32, t.height()));
        // 14 points above and below the title: a text 16 high puts the first option at 44.
        y = t.height() + 28;
    }
    m_titleLabel->setHidden(m_title.isEmpty());
    int k = 0;
    for (int i = 0; i < m_options.size(); ++i, ++k) {
        // The first row needs a line only when a title sits above it.
        if (y > 0) m_lines[k]->setGeometry(0, int(y), int(w), 1);
        else m_lines[k]->hide();
        m_buttons[i]->setFrame(QRectF(0, y, w, kRow));
        y += kRow;
    }
    for (; k < m_lines.size(); ++k) m_lines[k]->hide();
    const double cancelH = m_cancel.isEmpty() ? 0 : kRow + kMargin;
    // Stacks upwards from the bottom edge. On 320 by 568 with two options, cancel and no title, y
    // is 114 and cancelH 65, so the panel runs from 381 to 495 and the cancel panel starts at 503,
    // a gap of 8.
    const double top = size.height() - kMargin - cancelH - y;
    m_panel->setFrame(QRectF(kMargin, top, w, y));
    if (!m_cancel.isEmpty()) {
        m_cancelPanel->setFrame(QRectF(kMargin, size.height() - kMargin - kRow, w, kRow));
        m_buttons.last()->setFrame(QRectF(0, 0, w, kRow));
    }
}

} // namespace kit
