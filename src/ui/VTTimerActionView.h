#pragma once
// The "send the code again" control of the screens that send SMS check
// codes: it counts the seconds down, then offers a button that runs the
// resend callback and starts the next countdown.

#include "kit/ui/View.h"

#include <functional>
#include <memory>

namespace kit {
class Button;
class Label;
class Timer;
}

namespace ui {

class VTTimerActionView : public kit::View {
    Q_OBJECT
public:
    explicit VTTimerActionView(const QRectF& frame, QWidget* parent = nullptr);
    ~VTTimerActionView() override;

    // Keeps the callback, stops a running countdown, shows the seconds and
    // ticks every second. The caller sets `count` first (reSet).
    void runWithAction(std::function<void()> action);
    // Seconds back to `timerCount`, labels shown; the timer is not touched.
    void reSet();
    void refreshAction();
    void stopActionTimer();
    void setActionBtnHidden(bool hidden);
    void btnActionClicked();

    kit::Button* btnAction();
    kit::Label* lblTimer();
    kit::Label* lblTips();
    std::shared_ptr<kit::Timer> actionTimer() const { return m_actionTimer; }

    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    int timerCount() const { return m_timerCount; }
    void setTimerCount(int count) { m_timerCount = count; }
    std::function<void()> actionBlock() const { return m_actionBlock; }
    void setActionBlock(std::function<void()> action) { m_actionBlock = std::move(action); }

private:
    kit::Button* m_btnAction = nullptr;
    kit::Label* m_lblTimer = nullptr;
    kit::Label* m_lblTips = nullptr;
    std::shared_ptr<kit::Timer> m_actionTimer;
    int m_count = 0;
    int m_timerCount = 0;
    std::function<void()> m_actionBlock;
};

} // namespace ui
