#include "FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace kit {

namespace {
class FirstFrameWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // The paint and the flush to the screen finish in this turn of
            // the event loop; the process ends at the next.
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
} // namespace

void exitAfterFirstFrameIfAsked(QWidget* window) {
    if (!window || qEnvironmentVariableIsEmpty("KIT_EXIT_AFTER_FIRST_FRAME")) return;
    window->installEventFilter(new FirstFrameWatcher(window));
}

} // namespace kit
