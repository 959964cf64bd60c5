/*
 * Builds a dimmed view with a centred box of title, message and buttons, and runs it from entrance
 * to fade-out. Buttons are added after construction and before showIn, which lays the box out and
 * starts the bounce. A tap goes through one handler: it writes the press to the shared alert
 * record, runs the callback, then dismisses. The closing flag is set once and never cleared, so a
 * dismissed alert cannot be shown again as a live one.
 */
#include "VTAlertPopupView.h"

#include "Theme.h"

#include "VTAlertView.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

#include <QMouseEvent>
#include <QPointer>

namespace ui {

namespace {
constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kTextInset = 16;
} // namespace

VTAlertPopupView::VTAlertPopupView(const QString& title, const QString& message, QWidget* parent)
    : kit::View(parent) {
    setBackgroundColor(theme::dimming());   // the window behind takes no touch
    m_box = new kit::View();
    m_box->setBackgroundColor(theme::alertBackground());
    m_box->setCornerRadius(10);
    m_box->setClipsToBounds(true);
    addSubview(m_box);

    m_title = new kit::Label();
    m_title->setFont(theme::titleFont());
    m_title->setTextColor(theme::systemBlue());
    m_title->setTextAlignment(Qt::AlignHCenter);
    m_title->setNumberOfLines(0);
    m_title->setLineBreakMode(kit::LineBreakMode::WordWrap);
    m_title->setText(title);
    m_box->addSubview(m_title);

    m_message = new kit::Label();
    m_message->setFont(theme::smallFont());
    m_message->setTextColor(theme::textDark());
    m_message->setTextAlignment(Qt::AlignHCenter);
    m_message->setNumberOfLines(0);
    m_message->setLineBreakMode(kit::LineBreakMode::WordWrap);
    m_message->setText(message);
    m_box->addSubview(m_message);
}

QString VTAlertPopupView::title() const { return m_title->text(); }

QString VTAlertPopupView::message() const { return m_message->text(); }

void VTAlertPopupView::addButton(const QString& title, ButtonStyle style, std::function<void()> action) {
    auto* button = new kit::Button();
    button->setTitle(title);
    button->setTitleFont(theme::boldBodyFont());
    button->setTitleColor(theme::systemBlue());
    button->setTitleColor(theme::systemBlue().lighter(150), kit::ControlState::Highlighted);
    m_box->addSubview(button);
    const int index = m_buttons.size();
    m_buttons.append({title, style, button});
    // The handler keeps the button's position, which stays right because buttons are only ever
    // appended. The lifetime token tells whether the view still exists, both on entry and after
    // the callback, which may delete it.
    button->addAction(kit::ControlEvent::TouchUpInside, [this, alive = lifetime().token(), index, action] {
        // Taps during the fade-out are dropped, so they neither change the record nor run the
        // callback again.
        if (!alive || m_closing) return;
        // Written before the callback, so a callback that reads the records already finds this
        // press.
        VTAlertView::notePress(recordIndex, m_buttons.at(index).title);
        // The callback first, then the alert closes (unless the callback
        // took it away).
        if (action) action();
        if (alive) dismiss();
    });
    setNeedsLayout();
}

// Works downwards with y as the running edge: padding, title, message, padding, buttons. An empty
// title or message takes no height, and the gap of 6 appears only when both are there. The box can
// be placed only at the end, when its height is known.
void VTAlertPopupView::layoutSubviews() {
    const QRectF b = bounds();
    const double textWidth = kBoxWidth - 2 * kTextInset;
    double y = 20;
    const QSizeF titleSize = m_title->text().isEmpty() ? QSizeF(0, 0)
                                                       : m_title->sizeThatFits(QSizeF(textWidth, 0));
    m_title->setFrame(QRectF(kTextInset, y, textWidth, titleSize.height()));
    y += titleSize.height();
    if (!m_message->text().isEmpty()) {
        if (titleSize.height() > 0) y += 6;
        const QSizeF messageSize = m_message->sizeThatFits(QSizeF(textWidth, 0));
        m_message->setFrame(QRectF(kTextInset, y, textWidth, messageSize.height()));
        y += messageSize.height();
    } else {
        m_message->setFrame(QRectF(kTextInset, y, textWidth, 0));
    }
    y += 20;
    // With a title 21 high and a message 34 high, y is 20 + 21 + 6 + 34 + 20 = 101, and the button
    // row makes the box 145. In bounds 568 high its top is then at 211.5.
    const double height = y + (m_buttons.isEmpty() ? 0 : kButtonHeight);
    m_box->setFrame(QRectF((b.width() - kBoxWidth) / 2, (b.height() - height) / 2, kBoxWidth, height));

    // Buttons side by side in the order added; one alone spans the width.
    const int n = m_buttons.size();
    for (int i = 0; i < n; ++i) {
        // Two buttons get 135 each; the loop does not run for none, so there is no division by
        // zero.
        const double w = kBoxWidth / n;
        m_buttons[i].button->setFrame(QRectF(i * w, y, w, kButtonHeight));
    }
    if (n > 0) {
        // Hairlines above the buttons and between them.
        auto* top = m_box->findChild<kit::View*>(QStringLiteral("alertLineTop"), Qt::FindDirectChildrenOnly);
        // The line is looked up by name and made only once, since layout can run many times over
        // the life of an alert.
        if (!top) {
            top = new kit::View();
            top->setObjectName(QStringLiteral("alertLineTop"));
            top->setBackgroundColor(theme::alertLine());
            m_box->addSubview(top);
        }
        top->setFrame(QRectF(0, y, kBoxWidth, 0.5));
        if (n == 2) {
            auto* mid = m_box->findChild<kit::View*>(QStringLiteral("alertLineMid"), Qt::FindDirectChildrenOnly);
            if (!mid) {
                mid = new kit::View();
                mid->setObjectName(QStringLiteral("alertLineMid"));
                mid->setBackgroundColor(theme::alertLine());
                m_box->addSubview(mid);
            }
            mid->setFrame(QRectF(kBoxWidth / 2, y, 0.5, kButtonHeight));
        }
    }
}

// With buttons present a tap outside them does nothing, yet the event is accepted so that Qt does
// not pass it on to the parent widget.
void VTAlertPopupView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_buttons.isEmpty()) dismiss();
    event->accept();
}

void VTAlertPopupView::showIn(const QRectF& bounds) {
    setFrame(bounds);
    layoutIfNeeded();
    // Called directly so that the box has its frame for these bounds before the scaling starts,
    // even if no layout was pending.
    layoutSubviews();
    // A short bounce: the box comes in slightly large and settles.
    m_box->setTransform(QTransform::fromScale(1.15, 1.15));
    QPointer<kit::View> box(m_box);
    kit::View::animate(0.2, [box] {
        if (box) box->setTransform(QTransform());
    });
}

void VTAlertPopupView::dismiss() {
    if (m_closing) return;
    m_closing = true;
    // The alert leaves the visible list before the fade starts, so visibleAlerts no longer returns
    // it while it is still fading.
    VTAlertView::noteClosed(this);
    // Both steps are guarded by the view's lifetime, as it may be deleted during the fade. The
    // deletion is deferred because dismiss can be running inside the tap handler of one of its own
    // buttons.
    kit::View::animate(0.2, lifetime().guard([this] { setAlpha(0); }), lifetime().guard([this](bool) {
        setHidden(true);
        deleteLater();
    }));
}

} // namespace ui
