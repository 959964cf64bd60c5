#pragma once
// A row of dots, one per page, the current one highlighted. A tap on the
// left or right half moves one page and sends ValueChanged.
//
// As on the phone, the dots are centred on the control and drawn beyond its
// frame when the frame is smaller than the row (a 10-point box still shows
// every dot): the widget covers the frame and the row, the frame is kept.
// A row wider than the view the control lies on would run past its edges:
// then the control shows the current page as "n / N" instead of dots.

#include "Control.h"

namespace kit {

class PageControl : public Control {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSingle; }
    void setHidesForSinglePage(bool hides);
    void setPageIndicatorTintColor(const QColor& color);
    void setCurrentPageIndicatorTintColor(const QColor& color);
    QColor pageIndicatorTintColor() const { return m_dot; }
    QColor currentPageIndicatorTintColor() const { return m_currentDot; }

    QSizeF sizeForNumberOfPages(int pages) const;
    // Whether the pages show as "n / N" (the row of dots does not fit), and
    // that text; empty while the dots show.
    bool showsPageNumber() const;
    QString pageNumberText() const;
    QSizeF sizeThatFits(const QSizeF&) const override { return sizeForNumberOfPages(m_pages); }
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateHidden();
    void fitDrawingArea();
    double roomForDots() const;
    int m_pages = 0;
    int m_current = 0;
    bool m_hidesForSingle = false;
    QColor m_dot = QColor(255, 255, 255, 90);
    QColor m_currentDot = Qt::white;
};

} // namespace kit
