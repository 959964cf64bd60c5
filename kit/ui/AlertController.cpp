/*
 * Builds a dimmed view with a box of title, message and buttons, and keeps two lists shared by all
 * alerts: those on screen and a record of each showing. addAction grows m_actions, m_buttons and
 * m_lines together, which layoutSubviews relies on. show places the alert in a host, or on its own
 * without one, and enters it in both lists. pressButton, dismiss and resetAll all end in close,
 * which notes the pressed title, hides the alert and has it deleted later.
 */
#include "AlertController.h"

#include "Button.h"
#include "Keyboard.h"
#include "Label.h"
#include "OverlayHost.h"

#include <QPointer>

namespace kit {

namespace {
// Guarded pointers: an alert deleted by other means turns null here and visibleAlerts skips it.
QList<QPointer<AlertController>> g_visible;
QList<AlertController::Record> g_history;

constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;
const QColor kAlertBlue(0, 122, 255);
const QColor kRed(255, 59, 48);
const QColor kLine(219, 219, 223);
} // namespace

AlertController::AlertController(const QString& title, const QString& message)
    : View(QRectF(0, 0, 320, 568)),
      m_title(title),
      m_message(message),
      m_box(new View),
      m_titleLabel(new Label),
      m_messageLabel(new Label) {
    setBackgroundColor(QColor(0, 0, 0, 102));
    setProperty("kitOverlay", true);
    m_box->setBackgroundColor(QColor(248, 248, 248));
    m_box->setCornerRadius(13);
    m_box->setClipsToBounds(true);
    addSubview(m_box);
    m_titleLabel->setFont(boldSystemFont(17));
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);
    m_titleLabel->setText(title);
    m_messageLabel->setFont(systemFont(13));
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_messageLabel->setTextAlignment(Qt::AlignHCenter);
    m_messageLabel->setText(message);
    m_box->addSubview(m_titleLabel);
    m_box->addSubview(m_messageLabel);
    hide();
}

// Covers an alert deleted while shown, for instance along with its parent, which never passes
// through close.
AlertController::~AlertController() {
    g_visible.removeAll(QPointer<AlertController>(this));
}

AlertController* AlertController::make(const QString& title, const QString& message, const QString& buttonTitle,
                                       std::function<void()> handler) {
    // The alert is not shown yet. It deletes itself only by way of close, which does nothing
    // before show.
    auto* alert = new AlertController(title, message);
    alert->addAction(buttonTitle, AlertAction::Style::Default, std::move(handler));
    return alert;
}

void AlertController::addAction(const AlertAction& action) {
    m_actions << action;
    auto* b = new Button;
    b->setTitle(action.title);
    b->setTitleColor(action.style == AlertAction::Style::Destructive ? kRed : kAlertBlue);
    b->setTitleFont(action.style == AlertAction::Style::Cancel ? boldSystemFont(17) : systemFont(17));
    b->setBackgroundImage(Image(), ControlState::Normal);
    QImage pressed(1, 1, QImage::Format_ARGB32);
    pressed.fill(QColor(0, 0, 0, 25));
    b->setBackgroundImage(Image(pressed), ControlState::Highlighted);
    const int index = int(m_actions.size()) - 1;
    // The captured index stays right because actions are only ever appended.
    b->addAction(ControlEvent::TouchUpInside, [this, index] { pressButton(index); });
    m_box->addSubview(b);
    m_buttons << b;
    auto* line = new View;
    line->setBackgroundColor(kLine);
    m_box->addSubview(line);
    m_lines << line;
    // A button added while the alert is up goes into its record too.
    if (m_record >= 0) g_history[m_record].buttons = buttonTitles();
    layoutSubviews();
}

void AlertController::addAction(const QString& title, AlertAction::Style style, std::function<void()> handler) {
    addAction(AlertAction{title, style, std::move(handler)});
}

QStringList AlertController::buttonTitles() const {
    QStringList out;
    for (const AlertAction& a : m_actions) out << a.title;
    return out;
}

void AlertController::show(QWidget* over) {
    if (m_shown) return;
    m_shown = true;
    // A phone hides the keyboard under an alert.
    Keyboard::endEditing();
    QWidget* host = OverlayHost::hostFor(over);
    if (host) {
        // Changing the parent hides a widget, so this must come before QWidget::show below.
        setParent(host);
        setFrame(QRectF(0, 0, host->width(), host->height()));
    } else {
        setParent(nullptr);
        setFrame(QRectF(0, 0, 320, 568));
    }
    // Reads the frame to centre the box, so it has to follow setFrame.
    layoutSubviews();
    // Qualified because a plain show() would pick this class's own method, which returns at once
    // now that m_shown is set.
    QWidget::show();
    if (parentWidget()) raise();
    g_visible << QPointer<AlertController>(this);
    g_history << Record{m_title, m_message, buttonTitles(), {}};
    m_record = int(g_history.size()) - 1;
}

bool AlertController::pressButton(const QString& title) {
    for (int i = 0; i < m_actions.size(); ++i)
        if (m_actions[i].title == title) return pressButton(i);
    return false;
}

bool AlertController::pressButton(int index) {
    // close clears m_shown, so a second tap on a closing alert is refused and the handler runs
    // once.
    if (!m_shown || index < 0 || index >= m_actions.size()) return false;
    // A copy, so the handler stays whole while it runs even if it adds actions or deletes the
    // alert.
    const AlertAction action = m_actions[index];
    // Closing comes first, so a handler that asks for topAlert or shows another alert no longer
    // finds this one.
    close(action.title);
    if (action.handler) action.handler();
    return true;
}

void AlertController::dismiss() { close(QString()); }

void AlertController::close(const QString& pressed) {
    if (!m_shown) return;
    m_shown = false;
    if (m_record >= 0 && m_record < g_history.size()) g_history[m_record].pressed = pressed;
    g_visible.removeAll(QPointer<AlertController>(this));
    hide();
    // The press usually comes from a button inside this alert that is still handling its event, so
    // deletion waits for the event loop.
    deleteLater();
}

QList<AlertController*> AlertController::visibleAlerts() {
    QList<AlertController*> out;
    for (const auto& p : g_visible)
        if (p) out << p.data();
    return out;
}

AlertController* AlertController::topAlert() {
    const auto all = visibleAlerts();
    return all.isEmpty() ? nullptr : all.last();
}

QList<AlertController::Record> AlertController::history() { return g_history; }

void AlertController::resetAll() {
    // visibleAlerts returns a fresh list, so close can take entries out of g_visible during the
    // loop. The history goes last because close still writes to it.
    for (AlertController* a : visibleAlerts()) a->dismiss();
    g_visible.clear();
    g_history.clear();
}

// y runs down the box and ends as its height. With a title 20 high, a message 16 high and two
// buttons, it goes 20, 44, 60, 80 and 124; in a window 568 high the box then starts at 222.
void AlertController::layoutSubviews() {
    const QSizeF size = frame().size();
    const double inner = kBoxWidth - 32;
    double y = 20;
    if (!m_title.isEmpty()) {
        const QSizeF t = m_titleLabel->sizeThatFits(QSizeF(inner, 0));
        m_titleLabel->setFrame(QRectF(16, y, inner, t.height()));
        y += t.height() + 4;
    }
    m_titleLabel->setHidden(m_title.isEmpty());
    if (!m_message.isEmpty()) {
        const QSizeF m = m_messageLabel->sizeThatFits(QSizeF(inner, 0));
        m_messageLabel->setFrame(QRectF(16, y, inner, m.height()));
        y += m.height();
    }
    m_messageLabel->setHidden(m_message.isEmpty());
    y += 20;
    const int n = int(m_buttons.size());
    if (n == 2) {
        // Two buttons side by side, the cancel one on the left.
        int left = m_actions[1].style == AlertAction::Style::Cancel ? 1 : 0;
        const double half = kBoxWidth / 2;
        // If the second action is the cancel one, left is 1 and the buttons swap sides; otherwise
        // they keep the order they were added in.
        m_buttons[left]->setFrame(QRectF(0, y, half, kButtonHeight));
        m_buttons[1 - left]->setFrame(QRectF(half, y, half, kButtonHeight));
        m_lines[0]->setFrame(QRectF(0, y - 0.5, kBoxWidth, 0.5));
        m_lines[0]->setGeometry(0, int(y) - 1, int(kBoxWidth), 1);
        m_lines[1]->setGeometry(int(half), int(y), 1, int(kButtonHeight));
        y += kButtonHeight;
    } else {
        // Stacked, cancel last.
        QList<int> order;
        // Two passes keep the added order within each group: Cancel, A, B gives 1, 2, 0.
        for (int i = 0; i < n; ++i)
            if (m_actions[i].style != AlertAction::Style::Cancel) order << i;
        for (int i = 0; i < n; ++i)
            if (m_actions[i].style == AlertAction::Style::Cancel) order << i;
        for (int k = 0; k < order.size(); ++k) {
            m_buttons[order[k]]->setFrame(QRectF(0, y, kBoxWidth, kButtonHeight));
            // Lines go by position, not by button, so line k is the one above the k-th row.
            m_lines[k]->setGeometry(0, int(y) - 1, int(kBoxWidth), 1);
            y += kButtonHeight;
        }
    }
    // The cap leaves 20 above and below the box; what goes past it is clipped.
    const double boxH = std::min(y, size.height() - 40);
    m_box->setFrame(QRectF((size.width() - kBoxWidth) / 2, (size.height() - boxH) / 2, kBoxWidth, boxH));
}

} // namespace kit
