/*
 * Holds a label's text, style and fitting rules and turns them into painted lines. The setters
 * record a value and ask for a repaint; no layout is cached, so layoutLines runs afresh for
 * painting, for displayedLines and for isTruncated. effectiveFont settles the size first,
 * layoutLines breaks and shortens the text for that font, and drawRect drops the lines the height
 * cannot hold and paints the rest with the styled runs. Line widths come from the shared
 * TextMeasurer, not from the QTextLayout that paints.
 */
#include "Label.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace kit {

namespace {
const QChar kEllipsis(0x2026);

// The text cut with an ellipsis (at its end, start or middle) to fit
// `width` as the shared measurer measures it.
QString elided(const QString& text, const QFont& font, double width, Qt::TextElideMode mode) {
    const TextMeasurer& tm = TextMeasurer::shared();
    auto fits = [&](const QString& t) { return tm.singleLineSize(t, font).width() <= width + 0.01; };
    if (fits(text)) return text;
    auto keeping = [&](int keep) {
        if (mode == Qt::ElideLeft) return kEllipsis + text.right(keep);
        // An odd count gives its extra character to the start: keeping 5 leaves 3 before the
        // ellipsis and 2 after it.
        if (mode == Qt::ElideMiddle) return text.left((keep + 1) / 2) + kEllipsis + text.right(keep / 2);
        return text.left(keep) + kEllipsis;
    };
    // The most characters kept that still fit (widths grow with what is kept).
    int low = 0, high = int(text.size()) - 1;
    // Binary search on the number of characters kept. For 10 characters the range starts as 0 to 9
    // and 5 is tried first. mid rounds up because, with low 4 and high 5, rounding down would give
    // 4 again and low = mid would never end the loop.
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (fits(keeping(mid))) low = mid;
        else high = mid - 1;
    }
    const QString shown = keeping(low);
    // Keeping nothing is never tried in the loop, so it is checked here: when even the lone
    // ellipsis is too wide, the result is empty.
    return fits(shown) ? shown : QString();
}
} // namespace

Label::Label(QWidget* parent) : Label(QRectF(), parent) {}

Label::Label(const QRectF& frame, QWidget* parent) : View(frame, parent), m_font(systemFont(17)) {
    // Lets mouse presses through to whatever lies under the label.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setUserInteractionEnabled(false);
}

void Label::setText(const QString& text) {
    m_text = text;
    // Runs are offsets into the old text and would style the wrong characters of a new one.
    m_runs.clear();
    update();
}

void Label::setAttributedText(const QString& text, const QList<TextRun>& runs) {
    m_text = text;
    m_runs.clear();
    for (TextRun r : runs) {
        // The start is clamped first because the room for the length depends on it. In a text of
        // 5, a run at 3 of length 10 keeps length 2, and a run at 7 moves to 5, gets length 0 and
        // is dropped.
        r.start = std::clamp(r.start, 0, int(text.size()));
        r.length = std::clamp(r.length, 0, int(text.size()) - r.start);
        if (r.length > 0) m_runs << r;
    }
    update();
}

void Label::setFont(const QFont& font) {
    m_font = font;
    update();
}

void Label::setTextColor(const QColor& color) {
    m_color = color;
    update();
}

void Label::setHighlightedTextColor(const QColor& color) {
    m_highlightedColor = color;
    update();
}

void Label::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    update();
}

void Label::setEnabled(bool enabled) {
    m_enabled = enabled;
    update();
}

void Label::setTextAlignment(Qt::Alignment alignment) {
    // Vertical flags are discarded; drawRect centres the block of lines vertically.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setNumberOfLines(int lines) {
    // A negative limit becomes 0, which means no limit.
    m_lines = std::max(0, lines);
    update();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    m_breakMode = mode;
    update();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjust) {
    m_shrink = adjust;
    update();
}

void Label::setMinimumScaleFactor(double factor) {
    m_minScale = std::clamp(factor, 0.0, 1.0);
    update();
}

QFont Label::effectiveFont() const {
    if (!m_shrink || m_lines != 1 || m_text.isEmpty()) return m_font;
    const TextMeasurer& tm = TextMeasurer::shared();
    double width = frame().width();
    // pixelSize() is -1 for a font set in points; the point size then serves as the starting pixel
    // size.
    double base = m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF();
    // A scale factor of 0 counts as one half: a base of 17 gives a minimum of 8.5, tried as 8
    // pixels because sizes are floored. If that is still too wide it is returned anyway, and
    // layoutLines shortens the text.
    double minSize = std::max(1.0, base * (m_minScale > 0 ? m_minScale : 0.5));
    QFont f = m_font;
    for (double size = base; size >= minSize; size -= 0.5) {
        f.setPixelSize(std::max(1, int(std::floor(size))));
        if (tm.singleLineSize(m_text, f).width() <= width + 0.01) return f;
    }
    f.setPixelSize(std::max(1, int(std::floor(minSize))));
    return f;
}

QFont Label::fontForRange(int pos) const {
    for (const TextRun& r : m_runs)
        if (r.hasFont && pos >= r.start && pos < r.start + r.length) return r.font;
    return effectiveFont();
}

QList<Label::Line> Label::layoutLines(const QFont& font, double width, bool* truncated) const {
    QList<Line> out;
    bool cut = false;
    if (truncated) *truncated = false;
    if (m_text.isEmpty()) return out;
    // Lines break where the shared measurer breaks them, so a label and a
    // row sized by the measurer for the same text agree.
    const TextMeasurer& tm = TextMeasurer::shared();
    const bool singleLine = m_lines == 1;
    if (singleLine) {
        // Each line break is replaced by exactly one space, so the offsets of the styled runs stay
        // valid.
        const QString joined = QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        out << Line{0, int(joined.size()), joined, tm.singleLineSize(joined, font).width()};
    } else {
        // The truncating modes wrap by words; they differ only in how the last line is shortened.
        const LineBreakMode mode = m_breakMode == LineBreakMode::CharWrap ? LineBreakMode::CharWrap
                                                                          : LineBreakMode::WordWrap;
        for (const TextLine& tl : tm.breakLines(m_text, font, width, mode))
            out << Line{tl.start, tl.length, m_text.mid(tl.start, tl.length), tl.width};
    }
    if (m_lines > 0 && out.size() > m_lines) {
        out = out.mid(0, m_lines);
        cut = true;
    }
    // The last line shown ends with an ellipsis when text is cut off or
    // does not fit the width.
    if (!out.isEmpty()) {
        Line& last = out.last();
        const bool tooWide = last.width > width + 0.5;
        if (cut || tooWide) {
            if (truncated) *truncated = true;
            if (m_breakMode == LineBreakMode::TruncateTail || m_breakMode == LineBreakMode::WordWrap ||
                m_breakMode == LineBreakMode::CharWrap) {
                // Takes everything from the start of the last line, not just that line, so words
                // that had wrapped further down can fill the space before the ellipsis.
                QString rest = m_text.mid(last.start);
                rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
                // Uncut text of several lines in a wrapping mode keeps an overwide last line as it
                // is; it is reported as truncated and drawRect clips it.
                if (m_breakMode == LineBreakMode::TruncateTail || singleLine || cut) {
                    QString shown = elided(rest, font, width, Qt::ElideRight);
                    if (shown == rest && cut) {
                        // The line fits but more lines follow: mark the cut.
                        shown = elided(rest.trimmed() + kEllipsis, font, width, Qt::ElideRight);
                    }
                    last.text = shown;
                    last.width = tm.singleLineSize(shown, font).width();
                }
            } else if (m_breakMode == LineBreakMode::TruncateHead) {
                last.text = elided(last.text, font, width, Qt::ElideLeft);
            } else if (m_breakMode == LineBreakMode::TruncateMiddle) {
                last.text = elided(last.text, font, width, Qt::ElideMiddle);
            }
        }
    }
    for (Line& l : out) {
        if (l.text.endsWith(QLatin1Char(' '))) l.text.chop(1);
    }
    return out;
}

QStringList Label::displayedLines() const {
    QStringList out;
    for (const Line& l : layoutLines(effectiveFont(), frame().width(), nullptr)) out << l.text;
    return out;
}

bool Label::isTruncated() const {
    bool t = false;
    QList<Line> lines = layoutLines(effectiveFont(), frame().width(), &t);
    double lh = TextMeasurer::shared().lineHeight(effectiveFont());
    // Lines lost to the frame's height count too, which layoutLines knows nothing about.
    return t || lines.size() * lh > frame().height() + 0.5;
}

QSizeF Label::sizeThatFits(const QSizeF& size) const {
    const TextMeasurer& tm = TextMeasurer::shared();
    if (m_text.isEmpty()) return QSizeF(0, 0);
    // Measures with the full font, not the shrunken one, so the answer does not depend on the
    // current frame.
    if (m_lines == 1) return tm.singleLineSize(m_text, m_font);
    // No width given means practically unlimited, so only the text's own line breaks count.
    double width = size.width() > 0 ? size.width() : 1e6;
    double maxHeight = m_lines > 0 ? m_lines * tm.lineHeight(m_font) : 0;
    QSizeF s = tm.boundingSize(m_text, m_font, width, maxHeight,
                               m_breakMode == LineBreakMode::CharWrap ? LineBreakMode::CharWrap
                                                                      : LineBreakMode::WordWrap);
    // Rounded up so that a frame of this size is not a fraction too narrow for the text it was
    // measured for.
    return QSizeF(std::ceil(s.width()), std::ceil(s.height()));
}

void Label::drawRect(QPainter& p, const QRectF& rect) {
    if (m_text.isEmpty()) return;
    const QFont font = effectiveFont();
    QList<Line> lines = layoutLines(font, rect.width(), nullptr);
    const double lh = TextMeasurer::shared().lineHeight(font);
    // Only whole lines that fit are drawn; at least one.
    int fit = std::max(1, int(std::floor((rect.height() + 0.5) / lh)));
    // Lines dropped here leave no ellipsis behind. The half point of slack forgives rounding:
    // height 40 with lines of 20.2 still holds two, as 40.5 / 20.2 is just over 2.
    if (lines.size() > fit) lines = lines.mid(0, fit);
    const double total = lines.size() * lh;
    double y = rect.top() + (rect.height() - total) / 2;
    QColor base = !m_enabled ? QColor(Qt::gray)
                 : (m_highlighted && m_highlightedColor.isValid()) ? m_highlightedColor : m_color;
    p.save();
    p.setClipRect(rect);
    for (const Line& l : lines) {
        double x = rect.left();
        // The cap on the width keeps the offset from going negative, so an overwide line starts at
        // the left edge.
        if (m_alignment & Qt::AlignHCenter) x += (rect.width() - std::min(l.width, rect.width())) / 2;
        else if (m_alignment & Qt::AlignRight) x += rect.width() - std::min(l.width, rect.width());
        QTextLayout layout(l.text, font);
        QTextOption option;
        option.setTabStopDistance(kTabStopInterval);
        layout.setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        for (const TextRun& r : m_runs) {
            // Cuts the run to this line and makes it relative to the line's start. A run at 4 of
            // length 6 against a line at 8 with 5 characters gives s = 0 and e = 2; runs outside
            // the line give e <= s.
            int s = std::max(r.start, l.start) - l.start;
            int e = std::min(r.start + r.length, l.start + int(l.text.size())) - l.start;
            if (e <= s) continue;
            QTextLayout::FormatRange fr;
            fr.start = s;
            fr.length = e - s;
            if (r.color.isValid()) fr.format.setForeground(r.color);
            if (r.underline) fr.format.setFontUnderline(true);
            if (r.hasFont) fr.format.setFont(r.font);
            formats << fr;
        }
        layout.setFormats(formats);
        layout.beginLayout();
        QTextLine tl = layout.createLine();
        // The line was already broken by the measurer, so the huge width stops Qt from wrapping it
        // a second time.
        if (tl.isValid()) tl.setLineWidth(1e6);
        layout.endLayout();
        p.setPen(base);
        layout.draw(&p, QPointF(x, y));
        y += lh;
    }
    p.restore();
}

} // namespace kit
