#pragma once
// The navigation bar's back button of every screen: 30 x 40 points, one
// picture for the normal and one for the pressed state.

#include <QAbstractButton>
#include <QImage>

namespace app {

class NaviBackButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit NaviBackButton(QWidget* parent = nullptr);

    QImage normalImage() const { return m_normal; }
    QImage highlightedImage() const { return m_highlighted; }

    // Loads a bundle picture by file name; "@2x" pictures are half their
    // pixel size in points.
    static QImage bundleImage(const QString& fileName);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_normal;
    QImage m_highlighted;
};

} // namespace app
