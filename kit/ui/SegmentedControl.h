#pragma once
// Segments with titles, one selected. A tap selects and sends ValueChanged;
// setting the index by code sends nothing, but index observers hear every
// set, by code or tap, changed or not.

#include "Control.h"
#include "Image.h"

#include <QMap>
#include <QStringList>
#include <functional>

namespace kit {

class SegmentedControl : public Control {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& items = {}, QWidget* parent = nullptr);

    int numberOfSegments() const { return int(m_items.size()); }
    QString titleForSegment(int index) const { return m_items.value(index); }
    void setTitleForSegment(const QString& title, int index);
    void insertSegment(const QString& title, int index);
    void removeAllSegments();

    static constexpr int kNoSegment = -1;
    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);
    // Runs on every set of the index; returns an id for removeIndexObserver.
    int addIndexObserver(std::function<void(int)> observer);
    void removeIndexObserver(int id);

    // Simulates a tap on a segment.
    void tapSegment(int index);

    // Looks.
    void setTitleColor(const QColor& color, ControlState state);
    void setTitleFont(const QFont& font);
    QFont titleFont() const { return m_font; }
    void setTintColor(const QColor& color);
    void setBackgroundImage(const Image& image, ControlState state);
    void setDividerImage(const Image& image);
    // Fixed width for a segment (0: share the width).
    void setWidthForSegment(double width, int index);
    double widthForSegment(int index) const;
    QRectF rectForSegment(int index) const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int segmentAt(const QPointF& p) const;

    QStringList m_items;
    QMap<int, double> m_widths;
    int m_selected = kNoSegment;
    QMap<int, std::function<void(int)>> m_observers;
    int m_nextObserver = 1;
    QMap<ControlState, QColor> m_titleColors;
    QMap<ControlState, Image> m_backgrounds;
    Image m_divider;
    QColor m_tint = QColor(0, 122, 255);
    QFont m_font;
    int m_pressed = -1;
};

} // namespace kit
