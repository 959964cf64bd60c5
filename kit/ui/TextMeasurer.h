#pragma once
// Text sizes as screens compute them for layout: the width of one line in a
// font, and the box a text needs when wrapped at a width. Everything that
// sizes text asks the shared measurer, so tests can install one with a fixed
// formula and get the same numbers on every machine.

#include <QFont>
#include <QSizeF>
#include <QString>

namespace kit {

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateTail, TruncateHead, TruncateMiddle };

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // Size of the text on one line (line breaks are not honoured), unrounded.
    virtual QSizeF singleLineSize(const QString& text, const QFont& font) const;
    // Size of the text wrapped at `width` from the line-fragment origin,
    // unrounded; `maxHeight` <= 0 means unlimited. The height is a whole
    // number of lines.
    virtual QSizeF boundingSize(const QString& text, const QFont& font, double width,
                                double maxHeight = 0,
                                LineBreakMode mode = LineBreakMode::WordWrap) const;
    // Height of one line in the font.
    virtual double lineHeight(const QFont& font) const;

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
    QSizeF boundingSize(const QString& text, const QFont& font, double width, double maxHeight = 0,
                        LineBreakMode mode = LineBreakMode::WordWrap) const override;
    double lineHeight(const QFont& font) const override;

private:
    double charWidth(QChar c, const QFont& font) const;
    double m_ascii, m_wide, m_line;
};

} // namespace kit
