#pragma once
// The overlay that MixProgressHUD drives: a dark rounded box in the middle of
// the window with a spinner, a success mark or an error mark, and a text.
// It never takes a touch.

#include "kit/ui/View.h"

#include <memory>

namespace kit {
class Timer;
}

namespace ui {

class MixProgressHUDView : public kit::View {
    Q_OBJECT
public:
    enum class Mark { Spinner, Success, Error };

    explicit MixProgressHUDView(QWidget* parent = nullptr);
    ~MixProgressHUDView() override;

    void setContent(const QString& text, Mark mark);
    QString text() const { return m_text; }
    Mark mark() const { return m_mark; }
    // The box drawn, in the overlay's coordinates.
    QRectF boxRect() const;

    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateSpinner();
    QSizeF textSize() const;

    QString m_text;
    Mark m_mark = Mark::Spinner;
    int m_spinStep = 0;
    std::shared_ptr<kit::Timer> m_spinTimer;
};

} // namespace ui
