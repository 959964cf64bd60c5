/*
 * Switches between a countdown and a resend button that share the same area. Callers set
 * timerCount, call reSet to load it into the running count, then call runWithAction, which starts
 * a timer that calls refreshAction every second. When the count has run out the timer stops and
 * the button appears; tapping it runs the callback, reloads the count and starts over.
 */
#include "VTTimerActionView.h"

#include "Theme.h"

#include "util/ImageUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

#include <QPointer>

namespace ui {

// The three parts are made here through their getters, each placed from the one before: the timer
// label from the button's frame, the tip from both. They are sized once from the frame given, and
// all stay hidden until runWithAction or reSet.
VTTimerActionView::VTTimerActionView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    addSubview(btnAction());
    addSubview(lblTimer());
    addSubview(lblTips());
    btnAction()->setHidden(true);
    lblTimer()->setHidden(true);
    lblTips()->setHidden(true);
}

VTTimerActionView::~VTTimerActionView() { stopActionTimer(); }

kit::Button* VTTimerActionView::btnAction() {
    if (!m_btnAction) {
        const QRectF f = frame();
        m_btnAction = new kit::Button(QRectF(0, 10, f.width(), f.height() - 20));
        m_btnAction->setTitle(QStringLiteral("重新发送验证码"));
        m_btnAction->setTitleFont(theme::bodyFont());
        m_btnAction->setBackgroundImage(util::ImageUtils::stretchableImageNamed("bigbtn_nomol.png"));
        m_btnAction->setBackgroundImage(util::ImageUtils::stretchableImageNamed("bigbtn_press.png"),
                                        kit::ControlState::Highlighted);
        m_btnAction->addAction(kit::ControlEvent::TouchUpInside, [this] { btnActionClicked(); });
    }
    return m_btnAction;
}

kit::Label* VTTimerActionView::lblTimer() {
    if (!m_lblTimer) {
        const QRectF b = btnAction()->frame();
        // The labels split the button's area two to three: a button 300 wide gives 120 to the
        // number, right-aligned, and 180 to the text after it, so the two read as one line.
        m_lblTimer = new kit::Label(QRectF(b.x(), b.y(), b.width() * 2 / 5, b.height()));
        m_lblTimer->setFont(kit::systemFont(22));
        m_lblTimer->setTextColor(theme::accent());
        m_lblTimer->setTextAlignment(Qt::AlignRight);
        m_lblTimer->setBackgroundColor(Qt::transparent);
    }
    return m_lblTimer;
}

kit::Label* VTTimerActionView::lblTips() {
    if (!m_lblTips) {
        const QRectF b = btnAction()->frame();
        const QRectF t = lblTimer()->frame();
        m_lblTips = new kit::Label(QRectF(t.right(), b.y(), b.width() * 3 / 5, b.height()));
        m_lblTips->setFont(theme::boldBodyFont());
        m_lblTips->setTextColor(theme::lightGrey());
        m_lblTips->setTextAlignment(Qt::AlignLeft);
        m_lblTips->setBackgroundColor(Qt::transparent);
        m_lblTips->setText(QStringLiteral(" 秒重新发送"));
    }
    return m_lblTips;
}

void VTTimerActionView::runWithAction(std::function<void()> action) {
    m_actionBlock = std::move(action);
    // The old timer is stopped before its pointer is replaced; otherwise both would tick and the
    // count would fall twice as fast.
    stopActionTimer();
    setActionBtnHidden(true);
    lblTimer()->setText(QString::number(m_count));
    // The timer must not outlive the view it ticks.
    m_actionTimer = kit::Timer::scheduled(1.0, true, [this, alive = lifetime().token()](kit::Timer& timer) {
        if (alive) refreshAction();
        else timer.invalidate();
    });
}

void VTTimerActionView::reSet() {
    setActionBtnHidden(true);
    m_count = m_timerCount;
}

void VTTimerActionView::refreshAction() {
    // Zero is shown for a full second before the button comes: from 3 the label goes 2, 1, 0 and
    // the fourth tick brings the button. A count of 0 at the start gives the button on the first
    // tick.
    if (m_count <= 0) {
        stopActionTimer();
        setActionBtnHidden(false);
        return;
    }
    --m_count;
    lblTimer()->setText(QString::number(m_count));
}

void VTTimerActionView::stopActionTimer() {
    if (m_actionTimer && m_actionTimer->isValid()) m_actionTimer->invalidate();
}

// The labels are the inverse of the button, so either the button or the countdown shows, never
// both.
void VTTimerActionView::setActionBtnHidden(bool hidden) {
    btnAction()->setHidden(hidden);
    lblTimer()->setHidden(!hidden);
    lblTips()->setHidden(!hidden);
}

void VTTimerActionView::btnActionClicked() {
    if (!m_actionBlock) return;
    // The callback runs from a copy, so it may replace the stored one while running; the copy is
    // then stored again for the next round. Without a callback a tap does nothing and the button
    // stays.
    const std::function<void()> action = m_actionBlock;
    action();
    reSet();
    runWithAction(action);
}

} // namespace ui
