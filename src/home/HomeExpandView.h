#pragma once
// The animated arrow at the bottom of the home page that hints at more
// content: three pictures in turn, 0.4 s apart, with a 0.4 s pause after the
// last, running while the arrow is in a view.

#include "kit/ui/Control.h"
#include "kit/ui/Image.h"

#include <QList>
#include <QPointer>
#include <memory>

namespace kit {
class ImageView;
class Timer;
}

namespace home {

class HomeExpandView : public kit::Control {
    Q_OBJECT
public:
    // The bundled picture of each of the three frames.
    static QString arrowPictureName(int frame);

    // Starts animating once added to a view (addSubview).
    explicit HomeExpandView(const QRectF& frame, QWidget* parent = nullptr);
    ~HomeExpandView() override;

    kit::ImageView* imageView() const { return m_imageView; }
    int imageIndex() const { return m_imageIndex; }
    bool isAnimating() const;
    void tick();

    void didMoveToSuperview() override;

private:
    QList<kit::Image> m_images;
    QPointer<kit::ImageView> m_imageView;
    std::shared_ptr<kit::Timer> m_timer;
    int m_imageIndex = 0;
    int m_turnIndex = 3;
    double m_imageChangeSpeed = 0.4;
    double m_turnInterval = 0.4;
};

} // namespace home
