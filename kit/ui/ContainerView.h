#pragma once
// The root view of a container controller: lays out and paints through
// handlers its controller gives it.

#include "View.h"

#include <functional>

namespace kit {

class ContainerView : public View {
    Q_OBJECT
public:
    using LayoutHandler = std::function<void()>;
    using DrawHandler = std::function<void(QPainter&, const QRectF&)>;

    explicit ContainerView(const QRectF& frame, QWidget* parent = nullptr);

    void setLayoutHandler(LayoutHandler handler) { m_layout = std::move(handler); }
    void setDrawHandler(DrawHandler handler) { m_draw = std::move(handler); }

    void layoutSubviews() override;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    LayoutHandler m_layout;
    DrawHandler m_draw;
};

} // namespace kit
