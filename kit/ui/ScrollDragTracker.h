#pragma once
// Dragging content with the mouse as with a finger: a press that moves more
// than a few points along an axis a scroll view under it can scroll turns
// into a drag of that scroll view (the innermost one that can move that
// way). The control under the press loses its touch, as on the phone, and
// the release ends the drag with the speed the pointer had.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

namespace kit {

class ScrollView;

class ScrollDragTracker : public QObject {
public:
    // Installs the one tracker on the application (once).
    static void install();

    // How far a press moves before it becomes a drag.
    static constexpr double kSlop = 8;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScrollDragTracker() = default;
    void reset();

    QPointer<QWidget> m_pressed;
    QPointF m_pressAt;
    ulong m_pressTime = 0;
    QPointer<ScrollView> m_scroll;
    bool m_gaveUp = false;
    struct Sample {
        ulong time;
        QPointF at;
    };
    QList<Sample> m_samples;
};

} // namespace kit
