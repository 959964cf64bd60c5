#pragma once
// A read-only text view: font, colours, alignment, a line limit, wrapping and
// truncation, shrink-to-fit, and styled sub-ranges (colour, underline, font).

#include "TextMeasurer.h"
#include "View.h"

#include <QList>

namespace kit {

// A style over a run of UTF-16 units of a label's text.
struct TextRun {
    int start = 0;
    int length = 0;
    QColor color;          // invalid: the label's colour
    bool underline = false;
    QFont font;            // used when hasFont
    bool hasFont = false;
};

class Label : public View {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QRectF& frame, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);   // drops styled runs

    // Text with styled runs; runs outside the text are clipped.
    void setAttributedText(const QString& text, const QList<TextRun>& runs);
    QList<TextRun> textRuns() const { return m_runs; }

    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor& color);
    QColor highlightedTextColor() const { return m_highlightedColor; }
    void setHighlightedTextColor(const QColor& color);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);   // a disabled label draws grey

    // Horizontal alignment (Qt::AlignLeft, AlignHCenter, AlignRight).
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);

    // 1, 2, ... lines, or 0 for as many as the text needs.
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_breakMode; }
    void setLineBreakMode(LineBreakMode mode);

    // One-line labels shrink the font down to the scale factor to fit.
    bool adjustsFontSizeToFitWidth() const { return m_shrink; }
    void setAdjustsFontSizeToFitWidth(bool adjust);
    double minimumScaleFactor() const { return m_minScale; }
    void setMinimumScaleFactor(double factor);
    // The font actually drawn (after shrinking).
    QFont effectiveFont() const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    // True when the text does not fit the frame with the current settings.
    bool isTruncated() const;
    // The text of the lines drawn, after wrapping and truncation.
    QStringList displayedLines() const;

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    struct Line {
        int start = 0;
        int length = 0;
        QString text;        // what is drawn (may be elided)
        double width = 0;
    };
    QList<Line> layoutLines(const QFont& font, double width, bool* truncated) const;
    QFont fontForRange(int pos) const;

    QString m_text;
    QList<TextRun> m_runs;
    QFont m_font;
    QColor m_color = Qt::black;
    QColor m_highlightedColor;
    bool m_highlighted = false;
    bool m_enabled = true;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_lines = 1;
    LineBreakMode m_breakMode = LineBreakMode::TruncateTail;
    bool m_shrink = false;
    double m_minScale = 0;
};

} // namespace kit
