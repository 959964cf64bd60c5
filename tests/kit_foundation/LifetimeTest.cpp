/*
 * Checks, with a test clock moved by hand, that callables wrapped by a Lifetime run while it lasts
 * and turn into calls without effect once it is renewed or destroyed.
 */
#include "kit/foundation/Clock.h"
#include "kit/foundation/Lifetime.h"
#include "kit/testing/Testing.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

using namespace kit;

namespace {

// An owner with work that may arrive late.
struct Owner {
    int runs = 0;
    Lifetime life;
};

} // namespace

TEST(Lifetime, GuardedWorkArrivingAfterTheOwnerDoesNothing) {
    auto owner = std::make_unique<Owner>();
    int* runs = &owner->runs;
    after(0.5, owner->life.guard([o = owner.get()] { ++o->runs; }));
    test::advance(0.5);
    EXPECT_EQ(*runs, 1);

    after(0.5, owner->life.guard([o = owner.get()] { ++o->runs; }));
    std::function<int(int)> doubled = owner->life.guard([](int x) { return x * 2; });
    std::function<std::optional<int>()> maybe = owner->life.guard([] { return std::optional<int>(7); });
    const Lifetime::Token token = owner->life.token();
    EXPECT_EQ(doubled(4), 8);
    EXPECT_TRUE(token.alive());
    owner.reset();
    test::advance(1);   // would write to freed memory if it ran
    EXPECT_FALSE(token.alive());
    // A guarded call that no longer runs still has to return something: doubled(4) falls from 8 to
    // 0, and maybe gives an empty optional.
    EXPECT_EQ(doubled(4), 0);
    EXPECT_FALSE(maybe().has_value());
}

TEST(Lifetime, RenewEndsWhatWasGuardedAndCopiesLiveOnTheirOwn) {
    Owner a;
    int runs = 0;
    auto early = a.life.guard([&] { ++runs; });
    a.life.renew();
    auto late = a.life.guard([&] { ++runs; });
    early();
    late();
    EXPECT_EQ(runs, 1);

    // The copy gets a lifetime of its own, so destroying b silences ofB alone: runs goes to 1 + 10
    // = 11, not 111.
    auto b = std::make_unique<Owner>(a);
    auto ofA = a.life.guard([&] { runs += 10; });
    auto ofB = b->life.guard([&] { runs += 100; });
    b.reset();
    ofA();
    ofB();
    EXPECT_EQ(runs, 11);
}
