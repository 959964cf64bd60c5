#include "ScreenVisit.h"

namespace app {

namespace {
thread_local const PMViewController* t_acting = nullptr;
} // namespace

ScreenVisit::~ScreenVisit() = default;

void ScreenVisit::begin() {
    end();
    m_life.renew();
    m_active = true;
    ++m_count;
}

void ScreenVisit::end() {
    // Whatever was guarded in the visit does nothing from now on, also when
    // no visit was going on (work guarded before the first one).
    m_life.renew();
    if (!m_active) return;
    m_active = false;
    // An end callback may start the next visit's work; it runs after the
    // list is taken.
    auto callbacks = std::move(m_onEnd);
    m_onEnd.clear();
    for (auto& fn : callbacks)
        if (fn) fn();
}

void ScreenVisit::whenEnds(std::function<void()> fn) {
    if (!fn) return;
    if (!m_active) {
        fn();
        return;
    }
    m_onEnd.push_back(std::move(fn));
}

const PMViewController* ScreenVisit::actingScreen() { return t_acting; }

ScreenVisit::Acting::Acting(const PMViewController* screen) : m_previous(t_acting) { t_acting = screen; }

ScreenVisit::Acting::~Acting() { t_acting = m_previous; }

} // namespace app
