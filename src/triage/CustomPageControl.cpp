/*
 * Draws a row of dots and swaps pictures to mark the current one. setNumberOfPages() replaces the
 * dots and leaves the marking to setCurrentPage().
 */
#include "CustomPageControl.h"

#include "kit/ui/ImageView.h"

namespace triage {

CustomPageControl::CustomPageControl(const QRectF& frame, QWidget* parent)
    : kit::View(frame, parent),
      curPageImage(kit::Image::named(QStringLiteral("paging_icon_press.svg"))),
      normalPageImage(kit::Image::named(QStringLiteral("paging_icon.svg"))) {}

void CustomPageControl::setNumberOfPages(unsigned pages) {
    qDeleteAll(m_indicatorViews);
    m_indicatorViews.clear();
    for (unsigned i = 0; i < pages; ++i) {
        // The third dot starts at 43 and ends at 59.5, 5 points before the fourth.
        auto* dot = new kit::ImageView(QRectF(21.5 * i, 0, 16.5, 4), this);
        dot->setImage(normalPageImage);
        dot->show();
        m_indicatorViews.append(dot);
    }
    m_numberOfPages = pages;
    setCurrentPage(0);
}

void CustomPageControl::setCurrentPage(unsigned page) {
    // After a cut from five dots to two, a former page 4 has no dot left to reset.
    if (m_currentPage < unsigned(m_indicatorViews.size())) m_indicatorViews[int(m_currentPage)]->setImage(normalPageImage);
    m_currentPage = page;
    if (page < unsigned(m_indicatorViews.size())) m_indicatorViews[int(page)]->setImage(curPageImage);
}

} // namespace triage
