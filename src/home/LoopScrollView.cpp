/*
 * Shows a row of views one page at a time and reports the page chosen. The view is its own scroll
 * delegate: when a drag or its deceleration ends, pageSettled works out the page and calls
 * setSelectIndex if it changed, which stores, reports and scrolls. setLoopViews goes back to page
 * 0 without telling loopDelegate.
 */
#include "LoopScrollView.h"

LoopScrollView::LoopScrollView(const QRectF& frame, const QList<kit::View*>& loopViews, QWidget* parent)
    : kit::ScrollView(frame, parent) {
    setPagingEnabled(true);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setBackgroundColor(Qt::white);
    setDelegate(this);
    setLoopViews(loopViews);
}

QList<kit::View*> LoopScrollView::loopViews() const {
    QList<kit::View*> out;
    // A view destroyed elsewhere leaves a null entry, which is skipped, so places in the result
    // can then differ from page numbers.
    for (const auto& v : m_views)
        if (v) out << v.data();
    return out;
}

void LoopScrollView::setLoopViews(const QList<kit::View*>& views) {
    for (QWidget* old : subviews()) {
        // Views that are also in the new list are kept. The others are hidden at once, as
        // deleteLater destroys them only later, from the event loop.
        if (views.contains(qobject_cast<kit::View*>(old))) continue;
        old->hide();
        old->deleteLater();
    }
    m_views.clear();
    const double width = frame().width();
    const double height = frame().height();
    // One view fills the page and nothing scrolls; more lie side by side.
    setScrollEnabled(views.size() > 1);
    setContentSize(QSizeF(std::max<qsizetype>(views.size(), 1) * width, height));
    for (int i = 0; i < views.size(); ++i) {
        kit::View* page = views[i];
        page->setFrame(QRectF(i * width, 0, width, height));
        if (views.size() > 1) page->setTag(i);
        addSubview(page);
        page->show();
        m_views << page;
    }
    m_selectIndex = 0;
    setContentOffset(QPointF(0, 0));
}

void LoopScrollView::setSelectIndex(int index) {
    m_selectIndex = index;
    if (loopDelegate) loopDelegate->loopScrollViewDidSelectedIndex(this, index);
    setContentOffset(QPointF(index * frame().width(), 0), true);
}

void LoopScrollView::scrollViewDidEndDragging(kit::ScrollView*, bool willDecelerate) {
    // If deceleration follows, its own end report settles the page.
    if (!willDecelerate) pageSettled();
}

void LoopScrollView::scrollViewDidEndDecelerating(kit::ScrollView*) { pageSettled(); }

// The page the content rests on: whole offset over whole width.
void LoopScrollView::pageSettled() {
    const int width = int(frame().width());
    if (width <= 0) return;
    const int page = int(contentOffset().x()) / width;
    if (page != m_selectIndex) setSelectIndex(page);
}
