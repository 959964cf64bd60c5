#pragma once
// The pattern a typed order-form value must match, as the server sent it.
// Patterns come from outside, so a match runs with a budget of steps: one
// that would run away (nested or overlapping repetitions such as "(a+)+"
// or "(a|aa)*" against a text that does not match) stops at the budget and
// counts as not matching, and is logged once. A pattern that does not
// compile, or is overly long, counts as no pattern at all. A usable pattern
// is matched against the whole text, with the engine (and so the syntax)
// the app's regular expressions use.

#include <QString>
#include <QVariant>
#include <memory>

namespace booking {

class ValidatorPattern {
public:
    class Compiled;
    enum class Result { Match, NoMatch, OverBudget };

    // The compiled whole-text pattern; null for none (absent, empty,
    // unusable).
    static std::shared_ptr<const Compiled> compile(const QVariant& validator);
    // Whether the text passes: true without a usable pattern; false when it
    // does not match or matching it went over the budget.
    static bool accepts(const QVariant& validator, const QString& text);
    // The match itself (a usable pattern), for tests.
    static Result match(const Compiled& pattern, const QString& text);

    static constexpr int kMaxPatternLength = 512;
    // Longer texts never match a pattern (no typed entry is that long).
    static constexpr int kMaxTextLength = 1024;
    // Steps of the matching engine one match may take (a usual pattern
    // needs a few dozen, one step a character at most), and the memory its
    // backtracking may hold.
    static constexpr unsigned kMatchSteps = 100000;
    static constexpr unsigned kMatchHeapKiB = 4096;
};

} // namespace booking
