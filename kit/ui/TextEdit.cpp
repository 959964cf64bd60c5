/*
 * Describes the change between two texts as one replaced range plus its replacement, and carries
 * out such a replacement. The cursor places the edit first, because comparing the texts alone
 * cannot tell which of several equal characters was touched.
 */
#include "TextEdit.h"

#include <algorithm>

namespace kit {

TextEdit TextEdit::between(const QString& before, const QString& after, int cursorAfter) {
    const int ob = int(before.size()), na = int(after.size());
    // What follows the cursor is usually untouched text.
    const int suffix = na - cursorAfter;
    // Turning "aa" into "aaa" with the cursor at 1 leaves a suffix of 2, so the insertion is
    // reported at 0; the fallback would report it at 2.
    if (cursorAfter >= 0 && cursorAfter <= na && suffix <= ob && QStringView(before).right(suffix) == QStringView(after).right(suffix)) {
        const int oldEnd = ob - suffix;
        int prefix = 0;
        const int maxPrefix = std::min(oldEnd, cursorAfter);
        while (prefix < maxPrefix && before[prefix] == after[prefix]) ++prefix;
        return {{prefix, oldEnd - prefix}, after.mid(prefix, cursorAfter - prefix)};
    }
    // Otherwise (no usable cursor) the smallest difference.
    int prefix = 0;
    const int maxPrefix = std::min(ob, na);
    while (prefix < maxPrefix && before[prefix] == after[prefix]) ++prefix;
    int tail = 0;
    while (tail < ob - prefix && tail < na - prefix && before[ob - 1 - tail] == after[na - 1 - tail]) ++tail;
    return {{prefix, ob - prefix - tail}, after.mid(prefix, na - prefix - tail)};
}

QString TextEdit::apply(const QString& text, const TextRange& range, const QString& replacement) {
    // Ranges outside the text are clamped: location 9 in a text of 3 inserts at the end.
    const int start = std::clamp(range.location, 0, int(text.size()));
    const int len = std::clamp(range.length, 0, int(text.size()) - start);
    QString out = text;
    out.replace(start, len, replacement);
    return out;
}

} // namespace kit
