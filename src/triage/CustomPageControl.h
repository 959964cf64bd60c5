#pragma once
// The body map's page indicator: one dot a page, 16.5 x 4 points, 21.5
// points apart; the current page's dot in its own picture.

#include "kit/ui/Image.h"
#include "kit/ui/View.h"

#include <QList>

namespace kit {
class ImageView;
}

namespace triage {

class CustomPageControl : public kit::View {
    Q_OBJECT
public:
    explicit CustomPageControl(const QRectF& frame, QWidget* parent = nullptr);

    unsigned numberOfPages() const { return m_numberOfPages; }
    // Makes the dots anew, all plain, then shows page 0.
    void setNumberOfPages(unsigned pages);
    unsigned currentPage() const { return m_currentPage; }
    void setCurrentPage(unsigned page);

    kit::Image curPageImage;      // "paging_icon_press.svg"
    kit::Image normalPageImage;   // "paging_icon.svg"
    const QList<kit::ImageView*>& indicatorViews() const { return m_indicatorViews; }

private:
    QList<kit::ImageView*> m_indicatorViews;
    unsigned m_numberOfPages = 0;
    unsigned m_currentPage = 0;
};

} // namespace triage
