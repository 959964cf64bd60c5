#pragma once
// Text sizes as screens compute them for layout: the width of one line in a
// font, where a text breaks into lines at a width, and the box it then needs.
// Everything that sizes text asks the shared measurer, and labels draw the
// lines it breaks at its line height, so a row sized for a text always holds
// the label showing it. Tests can install one with a fixed formula and get
// the same numbers on every machine.

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>

namespace kit {

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateTail, TruncateHead, TruncateMiddle };

// A tab moves on to the next multiple of 28 points from the line's start, as
// in the platform's default paragraph style; texts are measured and drawn so.
inline constexpr double kTabStopInterval = 28;

// One line of a broken text: a run of UTF-16 units of the whole text and the
// width it takes.
struct TextLine {
    int start = 0;
    int length = 0;
    double width = 0;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // Size of the text on one line (line breaks are not honoured), unrounded.
    virtual QSizeF singleLineSize(const QString& text, const QFont& font) const;
    // The lines of the text broken at `width` (every '\n' starts a new one;
    // an empty paragraph is an empty line). CharWrap breaks anywhere, every
    // other mode at word boundaries where it can.
    virtual QList<TextLine> breakLines(const QString& text, const QFont& font, double width,
                                       LineBreakMode mode = LineBreakMode::WordWrap) const;
    // Height of one line in the font.
    virtual double lineHeight(const QFont& font) const;

    // Size of the text wrapped at `width` from the line-fragment origin,
    // unrounded; `maxHeight` <= 0 means unlimited. The height is a whole
    // number of lines: the lines breakLines() gives, at lineHeight().
    QSizeF boundingSize(const QString& text, const QFont& font, double width, double maxHeight = 0,
                        LineBreakMode mode = LineBreakMode::WordWrap) const;

    // The measurer in use; the font-metrics one unless replaced.
    static const TextMeasurer& shared();
    // Replaces the shared measurer (not owned); nullptr restores the default.
    static void setShared(const TextMeasurer* measurer);
};

// A measurer with fixed arithmetic for tests: every character below U+0100
// is `asciiFactor` × the pixel size wide, every other one `wideFactor` × the
// pixel size; a line is `lineFactor` × the pixel size high. Wrapping breaks at
// characters.
class FixedTextMeasurer : public TextMeasurer {
public:
    explicit FixedTextMeasurer(double asciiFactor = 0.5, double wideFactor = 1.0, double lineFactor = 1.2)
        : m_ascii(asciiFactor), m_wide(wideFactor), m_line(lineFactor) {}
    QSizeF singleLineSize(const QString& text, const QFont& font) const override;
    QList<TextLine> breakLines(const QString& text, const QFont& font, double width,
                               LineBreakMode mode = LineBreakMode::WordWrap) const override;
    double lineHeight(const QFont& font) const override;

private:
    double charWidth(QChar c, const QFont& font) const;
    double m_ascii, m_wide, m_line;
};

} // namespace kit
