#pragma once
// Further operations on a text: blank test, regular-expression replacement
// and the size the text takes in the system font.

#include <QSizeF>
#include <QString>

namespace util {

class StringExtend {
public:
    // Empty, or spaces (U+0020) only; tabs and line breaks are content.
    static bool isEmptyOrWhitespace(const QString& text);
    // Every case-insensitive match of `pattern` replaced by `templ`, where
    // "$0".."$9" stand for the match and its groups and "\" takes the next
    // character literally. An invalid pattern gives the text unchanged.
    static QString replace(const QString& text, const QString& pattern, const QString& templ);
    // Size in the system font of `fontSize`, wrapped at `width` with no
    // height limit; not rounded.
    static QSizeF getSizeWithFontSize(const QString& text, double fontSize, double width);
    // Size on one line.
    static QSizeF getSizeWithFontSize(const QString& text, double fontSize);
};

} // namespace util
