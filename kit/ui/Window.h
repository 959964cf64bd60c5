#pragma once
// The application's one window over the main screen's bounds. Screens (the
// root view controller and what it presents) live in a layer at the bottom;
// any view added to the window itself sits above every screen and sends no
// appearance callbacks (progress views, alerts, the first-launch guide).

#include "View.h"
#include "ViewController.h"

#include <QImage>

namespace kit {

class Window : public View {
    Q_OBJECT
public:
    explicit Window(const QRectF& frame = {});
    ~Window() override;

    // The window made key last (nullptr when it is gone).
    static Window* keyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const { return keyWindow() == this; }

    ViewControllerPtr rootViewController() const { return m_root; }
    void setRootViewController(ViewControllerPtr controller);

    // Where screens are placed; below every overlay.
    View* screenLayer() const { return m_screens; }

    // The window as the screen shows it, at `scale` pixels a point.
    QImage snapshot(double scale = 2.0);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    View* m_screens = nullptr;
    ViewControllerPtr m_root;
};

} // namespace kit
