#include "Window.h"

#include "FirstFrame.h"

#include "kit/foundation/Device.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/StartGate.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace kit {

namespace {
QPointer<Window>& key() {
    static QPointer<Window> w;
    return w;
}
} // namespace

Window::Window(const QRectF& frame) : View(frame.isValid() ? frame : Device::screenBounds()) {
    setBackgroundColor(Qt::white);
    setAttribute(Qt::WA_NoSystemBackground, false);
    setFixedSize(size());
    m_screens = new View(QRectF(QPointF(0, 0), this->frame().size()), this);
    m_screens->setObjectName(QStringLiteral("kitScreenLayer"));
}

Window::~Window() {
    // Screens outlive their window's widgets: take their views out first.
    if (m_root) {
        for (ViewController* vc = m_root.get(); vc; vc = vc->presentedViewController().get())
            if (vc->isViewLoaded()) vc->view()->removeFromSuperview();
        m_root->m_window = nullptr;
    }
}

Window* Window::keyWindow() { return key(); }

namespace {
constexpr int kLatestOpenMs = 1000;

// Opens the start gate (kit/foundation/StartGate.h) once a window has drawn
// its first frame, or after a second at the latest should it never draw
// (hidden again, no screen).
void openStartGateAtFirstFrame(QWidget* window) {
    if (startgate::isOpen()) return;
    afterFirstPaint(window, [] { startgate::open(); });
    QTimer::singleShot(kLatestOpenMs, [] { startgate::open(); });
}
} // namespace

void Window::makeKeyAndVisible() {
    key() = this;
    const bool wasVisible = isVisible();
    if (!wasVisible) {
        // The watcher added last is called first: the process that is asked
        // to end at its first frame ends before what waited for that frame
        // starts.
        openStartGateAtFirstFrame(this);
        exitAfterFirstFrameIfAsked(this);
    }
    show();
    if (!wasVisible && m_root && !m_root->isOnScreen()) {
        m_root->beginAppearanceTransition(true, false);
        ViewControllerPtr root = m_root;
        kit::async([root] { root->endAppearanceTransition(); });
    }
}

void Window::setRootViewController(ViewControllerPtr controller) {
    if (controller == m_root) return;
    ViewControllerPtr old = m_root;
    const bool visible = isVisible();
    if (old) {
        if (visible) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        old->m_window = nullptr;
        if (visible) old->endAppearanceTransition();
    }
    m_root = controller;
    if (!controller) return;
    controller->m_window = this;
    View* v = controller->view();
    m_screens->addSubview(v);
    v->setFrame(QRectF(QPointF(0, 0), frame().size()));
    v->lower();
    if (visible) {
        controller->beginAppearanceTransition(true, false);
        kit::async([controller] { controller->endAppearanceTransition(); });
    }
}

QImage Window::snapshot(double scale) {
    QImage image(QSize(int(width() * scale), int(height() * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter p(&image);
    render(&p);
    return image;
}

void Window::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    if (m_screens) m_screens->setFrame(QRectF(QPointF(0, 0), frame().size()));
}

} // namespace kit
