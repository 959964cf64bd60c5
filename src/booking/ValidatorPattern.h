#pragma once
// The pattern a typed order-form value must match, as the server sent it.
// Patterns come from outside: one that does not compile, is overly long or
// nests repetitions so that matching could run away (a repeated group that
// itself repeats without bound, "(a+)+") counts as no pattern at all, and is
// logged once. A usable pattern is matched against the whole text.

#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <optional>

namespace booking {

class ValidatorPattern {
public:
    // The compiled whole-text pattern; nullopt for none (absent, empty,
    // unusable).
    static std::optional<QRegularExpression> compile(const QVariant& validator);
    // Whether the text passes: true without a usable pattern.
    static bool accepts(const QVariant& validator, const QString& text);
    // Whether the pattern nests repetitions so that matching may run away.
    static bool isRunaway(const QString& pattern);

    static constexpr int kMaxPatternLength = 512;
    // Longer texts never match a pattern (no typed entry is that long).
    static constexpr int kMaxTextLength = 1024;
};

} // namespace booking
