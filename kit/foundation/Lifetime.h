#pragma once
// The life of an object as seen by work that may outlive it: a reply, a
// timer, a notice or an animation step. The owner holds a `Lifetime` as a
// member (declared last, so it ends first); work captured through `guard()`
// runs only while the owner lives and does nothing afterwards.
//
//     kit::after(0.5, m_lifetime.guard([this] { showAnswer(); }));
//
// A `Lifetime::Token` answers "does the owner still live?" where the work
// has to do something else when it does not (a repeating timer stopping
// itself). Checks are meant for the thread that ends the owner (the main
// thread for screens and views).

#include <memory>
#include <type_traits>
#include <utility>

namespace kit {

class Lifetime {
public:
    class Token {
    public:
        Token() = default;
        bool alive() const { return !m_life.expired(); }
        explicit operator bool() const { return alive(); }

    private:
        friend class Lifetime;
        explicit Token(std::weak_ptr<const void> life) : m_life(std::move(life)) {}
        std::weak_ptr<const void> m_life;
    };

    Lifetime() = default;
    ~Lifetime() = default;
    // A copy or a move of the owner is another object with a life of its own.
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }

    Token token() const { return Token(m_life); }

    // Ends the life early: work guarded so far does nothing from now on;
    // work guarded afterwards belongs to a new life.
    void renew() { m_life = std::make_shared<char>(0); }

    // `fn` wrapped so that it runs only while the owner lives. A wrapped
    // function that returns a value gives a default value once the owner is
    // gone.
    template <typename F>
    auto guard(F fn) const {
        return [token = token(), fn = std::move(fn)](auto&&... args) mutable
                   requires std::is_invocable_v<F&, decltype(args)...> {
            using R = std::invoke_result_t<F&, decltype(args)...>;
            if (!token.alive()) {
                if constexpr (std::is_void_v<R>) return;
                else return R{};
            }
            return fn(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<const void> m_life = std::make_shared<char>(0);
};

} // namespace kit
