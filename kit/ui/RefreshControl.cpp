/*
 * Shows a spinner and a caption in a strip kHeight tall and keeps the owning scroll view's top
 * inset in step with the refreshing state. A pull that is long enough reaches dragEnded(), which
 * starts refreshing and then sends ValueChanged. Beginning twice or ending twice does nothing, so
 * a repeated call cannot shift the inset again.
 */
#include "RefreshControl.h"

#include "ActivityIndicator.h"
#include "Label.h"
#include "ScrollView.h"

#include <QPointer>

namespace kit {

RefreshControl::RefreshControl(QWidget* parent)
    : Control(QRectF(0, 0, 320, kHeight), parent), m_label(new Label(this)), m_spinner(new ActivityIndicator) {
    addSubview(m_spinner);
    m_label->setFont(systemFont(13));
    m_label->setTextColor(QColor(128, 128, 128));
    m_label->setTextAlignment(Qt::AlignHCenter);
    layoutSubviews();
}

QString RefreshControl::title() const { return m_label->text(); }

void RefreshControl::setTitle(const QString& title) {
    m_label->setText(title);
    layoutSubviews();
}

void RefreshControl::setTintColor(const QColor& color) {
    m_spinner->setColor(color);
    m_label->setTextColor(color);
}

void RefreshControl::layoutSubviews() {
    const double w = frame().width();
    const bool titled = !m_label->text().isEmpty();
    // Without a title the spinner sits in the middle, at 30 of 60; with one it moves up to 20,
    // clear of the label that starts at 34.
    m_spinner->setCenter(QPointF(w / 2, titled ? 20 : kHeight / 2));
    m_label->setFrame(QRectF(0, 34, w, 18));
}

void RefreshControl::beginRefreshing() {
    if (m_refreshing) return;
    m_refreshing = true;
    m_spinner->startAnimating();
    if (m_scrollView) {
        EdgeInsets in = m_scrollView->contentInset();
        in.top += kHeight;
        m_scrollView->setContentInset(in);
        // Content held by a finger is left alone. Otherwise a view resting at 0 with no inset of
        // its own gets an inset of 60 and glides to -60, which uncovers the strip.
        if (!m_scrollView->isDragging() && m_scrollView->contentOffset().y() > -in.top)
            m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), -in.top), true);
    }
}

void RefreshControl::endRefreshing() {
    if (!m_refreshing) return;
    m_refreshing = false;
    m_spinner->stopAnimating();
    if (m_scrollView) {
        EdgeInsets in = m_scrollView->contentInset();
        in.top = std::max(0.0, in.top - kHeight);
        m_scrollView->setContentInset(in);
        if (m_scrollView->contentOffset().y() < -in.top && !m_scrollView->isDragging())
            m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), -in.top), true);
    }
}

void RefreshControl::dragEnded(double pull) {
    if (m_refreshing || !isEnabled() || pull < kHeight) return;
    QPointer<RefreshControl> self(this);
    beginRefreshing();
    if (self) sendActions(ControlEvent::ValueChanged);
}

} // namespace kit
