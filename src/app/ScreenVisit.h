#pragma once
// One visit of a screen. The router keeps a page's screen and shows it again
// for the next opening, so the work a screen starts (a reply, a timer, a
// delayed step, a notice) belongs to the visit that started it, not to the
// object. A visit begins each time the screen is pushed onto its stack (or
// the modal stack it sits in is shown again) and ends when the screen leaves
// its stack, its modal stack closes, or it is pushed again.
//
//     task->startTaskWithParams(params, visit().guard([this](const net::ResultPtr& r, const QVariant& data) {
//         ...   // runs only while the visit that asked is still going on
//     }));
//     kit::after(0.3, visit().guard([this] { showError(); }));
//
// Work run through a guard acts for its screen: a request it makes belongs to
// the screen, and a navigation it asks for happens only while the screen is on
// top of the shown stack.

#include "kit/foundation/Lifetime.h"

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace app {

class PMViewController;

class ScreenVisit {
public:
    explicit ScreenVisit(const PMViewController* screen) : m_screen(screen) { m_life.renew(); }
    ~ScreenVisit();
    ScreenVisit(const ScreenVisit&) = delete;
    ScreenVisit& operator=(const ScreenVisit&) = delete;

    // `fn` wrapped so that it runs only within the current visit, acting for
    // the screen; afterwards it does nothing (a value-returning function
    // gives a default value).
    template <typename F>
    auto guard(F fn) const {
        return [token = m_life.token(), screen = m_screen, fn = std::move(fn)](auto&&... args) mutable
                   requires std::is_invocable_v<F&, decltype(args)...> {
            using R = std::invoke_result_t<F&, decltype(args)...>;
            if (!token.alive()) {
                if constexpr (std::is_void_v<R>) return;
                else return R{};
            }
            const Acting acting(screen);
            return fn(std::forward<decltype(args)>(args)...);
        };
    }

    // True while the visit this token was taken in goes on.
    kit::Lifetime::Token token() const { return m_life.token(); }
    // A visit is going on (between its beginning and its end).
    bool isActive() const { return m_active; }
    // How many visits have begun.
    int count() const { return m_count; }

    // Runs `fn` once, when the current visit ends (at once when none is going on).
    void whenEnds(std::function<void()> fn);

    // The screen whose guarded work runs now on this thread, if any.
    static const PMViewController* actingScreen();

    // Marks work done for `screen` for as long as it lives.
    class Acting {
    public:
        explicit Acting(const PMViewController* screen);
        ~Acting();
        Acting(const Acting&) = delete;
        Acting& operator=(const Acting&) = delete;

    private:
        const PMViewController* m_previous;
    };

private:
    friend class PMViewController;
    void begin();
    void end();

    const PMViewController* m_screen;
    kit::Lifetime m_life;
    std::vector<std::function<void()>> m_onEnd;
    bool m_active = false;
    int m_count = 0;
};

} // namespace app
