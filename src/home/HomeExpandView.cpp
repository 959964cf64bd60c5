/*
 * Cycles the arrow pictures on a repeating timer that follows the view's place in the tree:
 * didMoveToSuperview starts or ends it, and each tick shows one picture and advances the index.
 */
#include "HomeExpandView.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/ImageView.h"

namespace home {

QString HomeExpandView::arrowPictureName(int frame) {
    return QStringLiteral("home_animate_arrow_%1.png").arg(frame);
}

HomeExpandView::HomeExpandView(const QRectF& frame, QWidget* parent) : kit::Control(parent) {
    setFrame(frame);
    for (int i = 0; i < 3; ++i)
        m_images << kit::Image::named(arrowPictureName(i), kit::Image::displayPixelsPerPoint());
    m_turnIndex = int(m_images.size());
    m_imageView = new kit::ImageView(QRectF(0, 0, frame.width(), frame.height()), this);
    m_imageView->setUserInteractionEnabled(false);
}

HomeExpandView::~HomeExpandView() {
    if (m_timer) m_timer->invalidate();
}

bool HomeExpandView::isAnimating() const { return m_timer && m_timer->isValid(); }

void HomeExpandView::didMoveToSuperview() {
    kit::Control::didMoveToSuperview();
    if (superview() || parentWidget()) {
        if (!m_timer) {
            // A repeating timer: once the arrow is gone it stops itself.
            m_timer = kit::Timer::scheduled(m_imageChangeSpeed, true, [alive = lifetime().token(), this](kit::Timer& timer) {
                // Checked before any member is used, since the captured pointer dangles once the
                // view is destroyed.
                if (!alive) {
                    timer.invalidate();
                    return;
                }
                tick();
            });
        }
        // Due at once, so the first picture does not wait for a full interval.
        m_timer->setFireDate(kit::Scheduler::instance().now());
    } else if (m_timer && m_timer->isValid()) {
        m_timer->invalidate();
        // A new timer is made only when this pointer is null, so an invalidated one must be
        // dropped for the arrow to run again.
        m_timer.reset();
        m_imageIndex = 0;
    }
}

void HomeExpandView::tick() {
    if (!m_timer || !m_timer->isValid() || m_images.isEmpty()) return;
    m_imageView->setImage(m_images.value(m_imageIndex));
    ++m_imageIndex;
    // Pictures 0, 1 and 2 are shown; the index then reaches 3, wraps to 0, and the next firing is
    // set by the pause.
    if (m_imageIndex >= m_turnIndex) {
        m_imageIndex = 0;
        m_timer->setFireDate(kit::Scheduler::instance().now() + m_turnInterval);
    }
}

} // namespace home
