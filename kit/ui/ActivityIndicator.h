/*
 * Declares a view that draws a wheel from a step counter, which a timer it holds moves on while it
 * animates.
 */
#pragma once
// A spinning wheel: start, stop, hidden while stopped (by default).

#include "View.h"

#include <memory>

namespace kit {

class Timer;

class ActivityIndicator : public View {
    Q_OBJECT
public:
    enum class Style { Gray, White, WhiteLarge };

    explicit ActivityIndicator(Style style = Style::Gray, QWidget* parent = nullptr);
    ~ActivityIndicator() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    Style m_style;
    QColor m_color;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    // From 0 to 11; kept across a stop, so a restart goes on from the same spoke.
    int m_step = 0;
    // Null before the first start and after a stop.
    std::shared_ptr<Timer> m_timer;
};

} // namespace kit
