#pragma once
// The base of every visible thing: a QWidget whose geometry is a frame in
// points, with the look the platform gives a view (background, corner radius,
// border, alpha of the whole subtree, tag) and the hooks screens rely on.

#include "kit/foundation/Lifetime.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QPainterPath>
#include <QWidget>
#include <functional>
#include <memory>

namespace kit {

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// Fonts as the platform sizes them: points = pixels here.
QFont systemFont(double size);
QFont boldSystemFont(double size);
// Colour helpers: RGB(0–255) and alpha 0–1.
QColor rgb(int r, int g, int b, double alpha = 1.0);

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);
    explicit View(const QRectF& frame, QWidget* parent = nullptr);
    ~View() override;

    // Geometry in points. The frame keeps fractions; the widget takes the
    // rounded rectangle.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    // Origin is the scroll position for scrolling views, else (0, 0).
    virtual QRectF bounds() const { return QRectF(QPointF(0, 0), m_frame.size()); }
    QPointF center() const { return m_frame.center(); }
    void setCenter(const QPointF& c);

    // Hierarchy. Subviews are ordered back to front.
    virtual void addSubview(QWidget* view);
    void insertSubview(QWidget* view, int index);
    void insertSubviewBelow(QWidget* view, QWidget* sibling);
    void insertSubviewAbove(QWidget* view, QWidget* sibling);
    void bringSubviewToFront(QWidget* view);
    void sendSubviewToBack(QWidget* view);
    void removeFromSuperview();   // deletes nothing: the caller owns it again
    QList<QWidget*> subviews() const;
    View* superview() const;
    bool isDescendantOf(const QWidget* ancestor) const;

    // Tag and find-by-tag (this view first, then depth-first).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QWidget* viewWithTag(int tag);

    // Look.
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    void setBackgroundPattern(const QImage& image);   // tiled
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isHiddenView() const { return isHidden(); }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    // Only the given corners are rounded (Qt::TopLeftCorner ... as a mask of
    // 1 = top-left, 2 = top-right, 4 = bottom-left, 8 = bottom-right).
    void setRoundedCorners(int cornerMask, double radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    bool clipsToBounds() const { return m_clips; }
    void setClipsToBounds(bool clips);
    void setShadow(const QColor& color, double radius, const QPointF& offset, double opacity);

    // Scale and rotation about the centre, applied to what this view paints.
    QTransform transform() const { return m_transform; }
    void setTransform(const QTransform& t);

    bool isUserInteractionEnabled() const { return m_interaction; }
    void setUserInteractionEnabled(bool enabled);

    // Busy: work this view started (a request) is under way, and a tap must
    // not start it again. The view stays busy while any hold on it lives; a
    // control, row or field inside a busy view takes no taps either. Looks
    // are unchanged (the progress view shows the wait).
    using BusyHold = std::shared_ptr<void>;
    BusyHold holdBusy();
    // This view or one of its superviews is held busy.
    bool isBusy() const;

    // Layout: called when the size changes or after setNeedsLayout().
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();

    virtual QSizeF sizeThatFits(const QSizeF& size) const;
    void sizeToFit();

    // Hierarchy notices.
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // Ends editing of any text input in this subtree.
    bool endEditing(bool force = true);

    // Block animations: the changes made in `animations` are applied at once
    // (the final state is what matters to the app), the completion runs after
    // delay + duration on the kit clock.
    static void animate(double duration, std::function<void()> animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, AnimationCurve curve,
                        std::function<void()> animations,
                        std::function<void(bool finished)> completion = {});
    // Draw-time hook for subclasses that paint themselves.
    virtual void drawRect(QPainter& painter, const QRectF& rect) {}

    // Timers, animation steps and replies that may outlive the view run
    // through lifetime().guard(...) and do nothing once it is gone.
    const Lifetime& lifetime() const { return m_lifetime; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyGeometry();
    void updateMask();
    QPainterPath shapePath() const;

    QRectF m_frame;
    QColor m_background = Qt::transparent;
    QImage m_pattern;
    double m_alpha = 1.0;
    double m_cornerRadius = 0;
    int m_cornerMask = 15;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    bool m_clips = false;
    QTransform m_transform;
    bool m_interaction = true;
    int m_busyHolds = 0;
    bool m_needsLayout = false;
    int m_tag = 0;
    QWidget* m_lastParent = nullptr;
    Lifetime m_lifetime;
};

} // namespace kit
