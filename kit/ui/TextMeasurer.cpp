/*
 * Measures and breaks text in two ways: with Qt's font metrics and text layout, or with fixed
 * character widths proportional to the font size, which do not depend on installed fonts. Both
 * report lines as offsets into the whole text, newlines included. boundingSize adds up the lines
 * from breakLines, and shared() hands out the installed measurer or the built-in default.
 */
#include "TextMeasurer.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <atomic>
#include <cmath>

namespace kit {

namespace {
const TextMeasurer g_default;
std::atomic<const TextMeasurer*> g_shared{nullptr};

// QFont answers -1 for the pixel size when the font was set in points. The point size is then used
// unconverted, with 12 as the last resort.
double pixelSize(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    return font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
}

QTextOption::WrapMode wrapFor(LineBreakMode mode) {
    return mode == LineBreakMode::CharWrap ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
}
} // namespace

QSizeF TextMeasurer::singleLineSize(const QString& text, const QFont& font) const {
    QString line = text;
    // A newline counts as a space, so text of several paragraphs still measures as one line.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!line.contains(QLatin1Char('\t'))) return QSizeF(QFontMetricsF(font).horizontalAdvance(line), lineHeight(font));
    // Tabs take the width up to their stop, which only a laid-out line knows.
    QTextOption option;
    option.setTabStopDistance(kTabStopInterval);
    option.setWrapMode(QTextOption::NoWrap);
    QTextLayout layout(line, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine tl = layout.createLine();
    double width = 0;
    if (tl.isValid()) {
        // The width is far beyond ordinary text, so the natural width read next is not limited by
        // it.
        tl.setLineWidth(1e6);
        width = tl.naturalTextWidth();
    }
    layout.endLayout();
    return QSizeF(width, lineHeight(font));
}

double TextMeasurer::lineHeight(const QFont& font) const {
    QFontMetricsF fm(font);
    return fm.height();
}

QList<TextLine> TextMeasurer::breakLines(const QString& text, const QFont& font, double width,
                                        LineBreakMode mode) const {
    QList<TextLine> out;
    QTextOption option;
    option.setWrapMode(wrapFor(mode));
    option.setTabStopDistance(kTabStopInterval);
    int paraStart = 0;
    // Splitting keeps empty parts, so a trailing newline yields a last empty line. The offset
    // skips each newline: in "ab\ncd" the paragraphs start at 0 and 3.
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(para, font);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            any = true;
            out << TextLine{paraStart + line.textStart(), line.textLength(), line.naturalTextWidth()};
        }
        layout.endLayout();
        if (!any) out << TextLine{paraStart, 0, 0};
        paraStart += int(para.size()) + 1;
    }
    return out;
}

QSizeF TextMeasurer::boundingSize(const QString& text, const QFont& font, double width, double maxHeight,
                                  LineBreakMode mode) const {
    // Empty text has no height here, although breakLines would report one empty line for it.
    if (text.isEmpty()) return QSizeF(0, 0);
    const double lh = lineHeight(font);
    double usedWidth = 0, height = 0;
    for (const TextLine& line : breakLines(text, font, width, mode)) {
        // Only whole lines count, and a limit of zero or less means none. With a line height of 20
        // and a limit of 50, two lines fit and the height is 40. The small tolerance absorbs
        // rounding.
        if (maxHeight > 0 && height + lh > maxHeight + 0.001) break;
        usedWidth = std::max(usedWidth, std::min(width, line.width));
        height += lh;
    }
    return QSizeF(usedWidth, height);
}

const TextMeasurer& TextMeasurer::shared() {
    // Loaded once, so a change from another thread cannot make the pointer null between the test
    // and its use.
    const TextMeasurer* m = g_shared.load();
    return m ? *m : g_default;
}

// Keeps only the pointer, so the measurer must outlive its use as the shared one. Null brings back
// the default.
void TextMeasurer::setShared(const TextMeasurer* measurer) { g_shared.store(measurer); }

double FixedTextMeasurer::charWidth(QChar c, const QFont& font) const {
    return (c.unicode() < 0x100 ? m_ascii : m_wide) * pixelSize(font);
}

double FixedTextMeasurer::lineHeight(const QFont& font) const { return m_line * pixelSize(font); }

QSizeF FixedTextMeasurer::singleLineSize(const QString& text, const QFont& font) const {
    double w = 0;
    for (QChar c : text) {
        // A surrogate pair is one character: its high half carries the width and its low half adds
        // nothing.
        if (c.isLowSurrogate()) continue;
        w += charWidth(c == QLatin1Char('\n') ? QLatin1Char(' ') : c, font);
    }
    return QSizeF(w, lineHeight(font));
}

// Breaks between characters whatever the mode. At 10 per character and a width of 25, "abc"
// becomes "ab" at 0 and "c" at 2.
QList<TextLine> FixedTextMeasurer::breakLines(const QString& text, const QFont& font, double width,
                                             LineBreakMode) const {
    QList<TextLine> out;
    TextLine line;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            out << line;
            line = TextLine{i + 1, 0, 0};
            continue;
        }
        const double cw = c.isLowSurrogate() ? 0 : charWidth(c, font);
        // A line takes at least one character, even one wider than the limit, so no empty line
        // comes from wrapping. The zero width of a low surrogate keeps it on the line of its high
        // half.
        if (line.length > 0 && cw > 0 && line.width + cw > width + 1e-9) {
            out << line;
            line = TextLine{i, 0, 0};
        }
        line.length += 1;
        line.width += cw;
    }
    // The last line is added even when empty, so empty text gives one line.
    out << line;
    return out;
}

} // namespace kit
