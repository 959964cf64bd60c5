#pragma once
// Validation operations on a text: whole-text regular-expression match,
// plain containment, and reading a "yyyy-MM-dd HH:mm:ss" time stamp in GMT.

#include <QDateTime>
#include <QString>

namespace util {

class StringValidate {
public:
    // The whole text matches the pattern (ICU rules: \d and \w take every
    // script's digits and letters). An invalid pattern matches nothing.
    static bool regexMatch(const QString& text, const QString& pattern);
    // Case- and diacritic-sensitive containment.
    static bool IsContantTheString(const QString& text, const QString& other);
    // The instant the text gives, read in GMT; invalid when it does not parse.
    static QDateTime dateValue(const QString& text);
};

} // namespace util
