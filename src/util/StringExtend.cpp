/*
 * Tests for blank text, replaces by regular expression and measures text in the system font.
 * Replacement copies the stretches between matches and expands the template afresh for each match;
 * the two size functions differ only in wrapping at a width or staying on one line.
 */
#include "StringExtend.h"

#include "kit/ui/TextMeasurer.h"
#include "kit/ui/View.h"

#include <QRegularExpression>

namespace util {

bool StringExtend::isEmptyOrWhitespace(const QString& text) {
    // An empty text skips the loop and counts as blank.
    for (QChar c : text)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

namespace {

QString expandTemplate(const QString& templ, const QRegularExpressionMatch& match) {
    QString out;
    for (int i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (c == QLatin1Char('\\') && i + 1 < templ.size()) {
            out += templ.at(++i);
        } else if (c == QLatin1Char('$') && i + 1 < templ.size() && templ.at(i + 1).isDigit()) {
            // With one captured group "$12" means group 1 followed by a literal 2; with twelve it
            // means group 12.
            int group = templ.at(++i).digitValue();
            // Further digits extend the group number while such a group exists.
            while (i + 1 < templ.size() && templ.at(i + 1).isDigit()
                   && group * 10 + templ.at(i + 1).digitValue() <= match.lastCapturedIndex()) {
                group = group * 10 + templ.at(++i).digitValue();
            }
            // A group that does not exist or took no part in the match adds nothing.
            out += match.captured(group);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString StringExtend::replace(const QString& text, const QString& pattern, const QString& templ) {
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption
                                       | QRegularExpression::UseUnicodePropertiesOption);
    if (!re.isValid() || text.isEmpty()) return text;
    QString out;
    int last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the untouched text since the previous match; capturedEnd then marks where the
        // next stretch begins.
        out += text.mid(last, m.capturedStart() - last);
        out += expandTemplate(templ, m);
        last = m.capturedEnd();
    }
    // Adds what follows the last match, or the whole text when nothing matched.
    out += text.mid(last);
    return out;
}

QSizeF StringExtend::getSizeWithFontSize(const QString& text, double fontSize, double width) {
    return kit::TextMeasurer::shared().boundingSize(text, kit::systemFont(fontSize), width);
}

QSizeF StringExtend::getSizeWithFontSize(const QString& text, double fontSize) {
    return kit::TextMeasurer::shared().singleLineSize(text, kit::systemFont(fontSize));
}

} // namespace util
