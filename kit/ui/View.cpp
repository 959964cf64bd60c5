/*
 * Gives a QWidget a fractional frame, a painted look, ordered subviews and deferred layout.
 * Setters store their value and then refresh what depends on it: geometry, mask, graphics effect
 * or a repaint, in which paintEvent() draws fill, drawRect() and border in that order. A change of
 * frame size lays out at once, while setNeedsLayout() queues one pass that layoutIfNeeded()
 * carries out. Reparenting is noticed in event(), which compares the parent with m_lastParent
 * before calling the hierarchy hooks. Work that may run after the view is gone holds it through a
 * QPointer.
 */
#include "View.h"

#include <QPointer>

#include "kit/foundation/Clock.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <cmath>

namespace kit {

QFont systemFont(double size) {
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    // Qt rejects pixel sizes of zero or less, so the smallest is 1. Halves round up: 16.5 becomes
    // 17.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setStyleStrategy(QFont::PreferAntialias);
    // Unhinted outlines, as a phone draws text: the automatic hinter would
    // first measure the CJK face from sample glyphs, which took about a tenth
    // of the start-up and 0.6 MiB.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont boldSystemFont(double size) {
    QFont f = systemFont(size);
    f.setBold(true);
    return f;
}

QColor rgb(int r, int g, int b, double alpha) {
    QColor c(r, g, b);
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

View::View(QWidget* parent) : View(QRectF(), parent) {}

View::View(const QRectF& frame, QWidget* parent) : QWidget(parent), m_frame(frame) {
    setAttribute(Qt::WA_NoSystemBackground);
    applyGeometry();
    // Records the starting parent, so that only a real change of parent raises the hierarchy hooks
    // in event().
    m_lastParent = parent;
    // Qt leaves a child hidden when it is created under a parent already on screen, so it has to
    // be shown explicitly.
    if (parent && !parent->isHidden()) show();
}

View::~View() = default;

void View::applyGeometry() {
    // The edges are rounded, not the width, so views that touch in points also touch in pixels. A
    // frame at x 0.4 with width 10.4 covers 0 to 11, and a neighbour starting at 10.8 begins at
    // 11.
    const long left = std::lround(m_frame.x());
    const long top = std::lround(m_frame.y());
    const long right = std::lround(m_frame.x() + m_frame.width());
    const long bottom = std::lround(m_frame.y() + m_frame.height());
    setGeometry(int(left), int(top), int(std::max(0L, right - left)), int(std::max(0L, bottom - top)));
}

void View::setFrame(const QRectF& frame) {
    bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    applyGeometry();
    // Compares the fractional sizes: going from 10.0 to 10.3 wide leaves the widget at 10 pixels
    // and brings no resize event, yet subviews are still laid out. Clearing the flag turns a pass
    // already queued into a no-op.
    if (resized) {
        updateMask();
        layoutSubviews();
        m_needsLayout = false;
    }
}

void View::setCenter(const QPointF& c) {
    QRectF f = m_frame;
    f.moveCenter(c);
    setFrame(f);
}

void View::addSubview(QWidget* view) {
    if (!view) return;
    auto* v = qobject_cast<View*>(view);
    // The hook runs while the old parent is still in place; didMoveToSuperview() follows from the
    // ParentChange event that setParent() sends.
    if (v && v->parentWidget() != this) v->willMoveToSuperview(this);
    if (view->parentWidget() != this) view->setParent(this);
    view->raise();
    // Reparenting hides a widget. It is shown again unless it was hidden on purpose, which Qt
    // records in this attribute.
    if (!view->isHidden() || !view->testAttribute(Qt::WA_WState_ExplicitShowHide)) view->show();
}

void View::insertSubview(QWidget* view, int index) {
    addSubview(view);
    QList<QWidget*> list = subviews();
    // The index counts the other subviews only. With three others, index 1 puts the view between
    // the first and the second; an index of 3 or more leaves it on top, where addSubview() raised
    // it.
    list.removeAll(view);
    index = std::clamp(index, 0, int(list.size()));
    if (index < list.size()) view->stackUnder(list[index]);
}

void View::insertSubviewBelow(QWidget* view, QWidget* sibling) {
    addSubview(view);
    if (sibling && sibling->parentWidget() == this) view->stackUnder(sibling);
}

void View::insertSubviewAbove(QWidget* view, QWidget* sibling) {
    addSubview(view);
    if (!sibling || sibling->parentWidget() != this) return;
    // Just under the sibling, then the sibling under it: right above it.
    view->stackUnder(sibling);
    sibling->stackUnder(view);
}

void View::bringSubviewToFront(QWidget* view) {
    if (view && view->parentWidget() == this) view->raise();
}

void View::sendSubviewToBack(QWidget* view) {
    if (view && view->parentWidget() == this) view->lower();
}

void View::removeFromSuperview() {
    if (!parentWidget()) return;
    willMoveToSuperview(nullptr);
    bool wasShown = !isHidden();
    setParent(nullptr);
    // Keep the shown/hidden flag for when it is added again.
    if (wasShown) setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

QList<QWidget*> View::subviews() const {
    QList<QWidget*> out;
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) out << w;
    return out;   // children() is in stacking order, back to front
}

View* View::superview() const { return qobject_cast<View*>(parentWidget()); }

bool View::isDescendantOf(const QWidget* ancestor) const {
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

QWidget* View::viewWithTag(int tag) {
    // Tags start at 0, so a search for 0 ends at this view unless it was given another tag.
    if (m_tag == tag) return this;
    // Breadth over children, depth within each, as the platform searches.
    for (QWidget* w : subviews()) {
        if (auto* v = qobject_cast<View*>(w)) {
            // Widgets that are not Views carry their tag in a property, and their own children are
            // not searched.
            if (QWidget* found = v->viewWithTag(tag)) return found;
        } else if (w->property("kitTag").isValid() && w->property("kitTag").toInt() == tag) {
            return w;
        }
    }
    return nullptr;
}

void View::setBackgroundColor(const QColor& color) {
    m_background = color.isValid() ? color : QColor(Qt::transparent);
    // A pattern takes precedence over the colour when painting, so it has to go for the new colour
    // to show.
    m_pattern = QImage();
    update();
}

void View::setBackgroundPattern(const QImage& image) {
    m_pattern = image;
    update();
}

void View::setAlpha(double alpha) {
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    if (m_alpha >= 1.0) {
        // Only an opacity effect is removed, so a shadow set on an opaque view survives
        // setAlpha(1).
        if (qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect())) setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            // A widget holds one effect, and Qt deletes the previous one here, a drop shadow
            // included.
            setGraphicsEffect(effect);
        }
        effect->setOpacity(m_alpha);
    }
    // A nearly transparent view takes no touches, as on the phone.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_interaction || m_alpha < 0.01);
}

void View::setCornerRadius(double radius) {
    m_cornerRadius = std::max(0.0, radius);
    m_cornerMask = 15;
    updateMask();
    update();
}

void View::setRoundedCorners(int cornerMask, double radius) {
    m_cornerRadius = std::max(0.0, radius);
    // The bits add up: 3 rounds both top corners, and 15 rounds all four.
    m_cornerMask = cornerMask;
    updateMask();
    update();
}

void View::setBorderWidth(double width) {
    m_borderWidth = std::max(0.0, width);
    update();
}

void View::setBorderColor(const QColor& color) {
    m_borderColor = color;
    update();
}

void View::setClipsToBounds(bool clips) {
    m_clips = clips;
    updateMask();
}

void View::setShadow(const QColor& color, double radius, const QPointF& offset, double opacity) {
    if (m_alpha < 1.0) return;   // one effect per widget: alpha wins
    auto* effect = new QGraphicsDropShadowEffect(this);
    QColor c = color;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    effect->setColor(c);
    effect->setBlurRadius(radius * 2);
    effect->setOffset(offset);
    setGraphicsEffect(effect);
}

void View::setTransform(const QTransform& t) {
    // Takes effect only in paintEvent(): the geometry and the subviews stay where they are.
    m_transform = t;
    update();
}

void View::setUserInteractionEnabled(bool enabled) {
    m_interaction = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_interaction || m_alpha < 0.01);
}

View::BusyHold View::holdBusy() {
    ++m_busyHolds;
    QPointer<View> self(this);
    // The pointer is null and only the deleter matters: it runs when the last copy of the hold
    // goes. A hold therefore tests false as a bool even while it is active, and a discarded return
    // value ends it at once.
    return BusyHold(static_cast<void*>(nullptr), [self](void*) {
        if (self) --self->m_busyHolds;
    });
}

bool View::isBusy() const {
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (auto* v = qobject_cast<const View*>(w); v && v->m_busyHolds > 0) return true;
    return false;
}

void View::setNeedsLayout() {
    // Requests made before the queued pass runs collapse into that one pass.
    if (m_needsLayout) return;
    m_needsLayout = true;
    QPointer<View> self(this);
    kit::async([self] {
        if (self) self->layoutIfNeeded();
    });
}

void View::layoutIfNeeded() {
    if (!m_needsLayout) return;
    // Cleared before the call, so a setNeedsLayout() made inside layoutSubviews() queues another
    // pass instead of being lost.
    m_needsLayout = false;
    layoutSubviews();
}

QSizeF View::sizeThatFits(const QSizeF&) const { return m_frame.size(); }

void View::sizeToFit() {
    QSizeF s = sizeThatFits(m_frame.size());
    setFrame(QRectF(m_frame.topLeft(), s));
}

bool View::endEditing(bool) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus))) {
        // The focused widget gets its focus-out event from this; in a TextView that leads on to
        // editingEnded(). The result tells whether the focus was in this subtree.
        focus->clearFocus();
        return true;
    }
    return false;
}

QPainterPath View::shapePath() const {
    QPainterPath path;
    QRectF r = QRectF(QPointF(0, 0), QSizeF(QWidget::width(), QWidget::height()));
    if (m_cornerRadius <= 0) {
        path.addRect(r);
        return path;
    }
    // Limited to half the shorter side, so the arcs never overlap: a radius of 30 on a 100 by 20
    // view becomes 10.
    double rad = std::min({m_cornerRadius, r.width() / 2, r.height() / 2});
    if (m_cornerMask == 15) {
        path.addRoundedRect(r, rad, rad);
        return path;
    }
    // Walks clockwise from the top left. Angles count anticlockwise from three o'clock, so each
    // sweep of -90 turns clockwise; a square corner has radius 0 and its line runs right to the
    // corner.
    auto corner = [&](int bit) { return (m_cornerMask & bit) ? rad : 0.0; };
    double tl = corner(1), tr = corner(2), bl = corner(4), br = corner(8);
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void View::updateMask() {
    if (m_clips && m_cornerRadius > 0) {
        // The mask also cuts off child widgets, which the painted path alone would not do. It is
        // built from the current widget size, so resizeEvent() has to rebuild it.
        setMask(QRegion(shapePath().toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
}

void View::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_transform.isIdentity()) {
        QPointF c(QWidget::width() / 2.0, QWidget::height() / 2.0);
        QTransform t;
        t.translate(c.x(), c.y());
        // In Qt the left factor applies first, so a point is moved by minus the centre,
        // transformed, and moved back. At scale 2 in a view 100 wide, x = 50 stays put and x = 0
        // goes to -50.
        t = m_transform * t;
        t.translate(-c.x(), -c.y());
        p.setTransform(t);
    }
    QPainterPath path = shapePath();
    if (!m_pattern.isNull()) {
        p.fillPath(path, QBrush(m_pattern));
    } else if (m_background.alpha() > 0) {
        p.fillPath(path, m_background);
    }
    drawRect(p, QRectF(rect()));
    if (m_borderWidth > 0) {
        QPen pen(m_borderColor, m_borderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The pen straddles its path, so moving the path in by half the width keeps the whole
        // border inside the view. The radius shrinks equally: radius 8 with a border of 2 draws at
        // 7, and its outer edge is back at 8.
        double inset = m_borderWidth / 2;
        QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        double rad = std::max(0.0, std::min(m_cornerRadius, std::min(r.width(), r.height()) / 2) - inset);
        if (m_cornerRadius > 0) p.drawRoundedRect(r, rad, rad);
        else p.drawRect(r);
    }
}

void View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMask();
}

bool View::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        // Qt can send this event with the parent unchanged, for instance when window flags are
        // set; such events raise no hooks.
        if (parentWidget() != m_lastParent) {
            m_lastParent = parentWidget();
            didMoveToSuperview();
            didMoveToWindow();
        }
    }
    return QWidget::event(event);
}

void View::animate(double duration, std::function<void()> animations,
                   std::function<void(bool)> completion) {
    animate(duration, 0, AnimationCurve::EaseInOut, std::move(animations), std::move(completion));
}

void View::animate(double duration, double delay, AnimationCurve, std::function<void()> animations,
                   std::function<void(bool)> completion) {
    auto run = [animations = std::move(animations), completion = std::move(completion), duration]() mutable {
        // Nothing is interpolated and the curve is ignored. With a delay of 0.2 and a duration of
        // 0.3, the changes land at 0.2 and the completion at 0.5, with true as its argument.
        // Neither callback is tied to a view, so the caller must guard whatever it captures.
        if (animations) animations();
        if (completion) kit::after(std::max(0.0, duration), [completion] { completion(true); });
    };
    if (delay > 0) kit::after(delay, std::move(run));
    else run();
}

} // namespace kit
