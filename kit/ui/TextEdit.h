#pragma once
// How an edit changed a text, in the platform's terms: the replaced range of
// the old text in UTF-16 units and what replaced it.

#include <QString>

namespace kit {

struct TextRange {
    int location = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

struct TextEdit {
    TextRange range;
    QString replacement;

    // Works out the edit that turned `before` into `after`, with the cursor
    // at `cursorAfter` once it was made (the end of what was typed or
    // pasted, or where a deletion happened).
    static TextEdit between(const QString& before, const QString& after, int cursorAfter);
    // Applies the edit to `text`.
    static QString apply(const QString& text, const TextRange& range, const QString& replacement);
};

} // namespace kit
