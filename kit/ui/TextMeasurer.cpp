#include "TextMeasurer.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <atomic>
#include <cmath>

namespace kit {

namespace {
const TextMeasurer g_default;
std::atomic<const TextMeasurer*> g_shared{nullptr};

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
    QFontMetricsF fm(font);
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QSizeF(fm.horizontalAdvance(line), lineHeight(font));
}

double TextMeasurer::lineHeight(const QFont& font) const {
    QFontMetricsF fm(font);
    return fm.height();
}

QSizeF TextMeasurer::boundingSize(const QString& text, const QFont& font, double width,
                                  double maxHeight, LineBreakMode mode) const {
    if (text.isEmpty()) return QSizeF(0, 0);
    const double lh = lineHeight(font);
    double usedWidth = 0, height = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    QTextOption option;
    option.setWrapMode(wrapFor(mode));
    for (const QString& para : paragraphs) {
        QTextLayout layout(para, font);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            any = true;
            if (maxHeight > 0 && height + lh > maxHeight + 0.001) {
                layout.endLayout();
                return QSizeF(usedWidth, height);
            }
            usedWidth = std::max(usedWidth, std::min(width, line.naturalTextWidth()));
            height += lh;
        }
        layout.endLayout();
        if (!any) {
            if (maxHeight > 0 && height + lh > maxHeight + 0.001) break;
            height += lh;
        }
    }
    return QSizeF(usedWidth, height);
}

const TextMeasurer& TextMeasurer::shared() {
    const TextMeasurer* m = g_shared.load();
    return m ? *m : g_default;
}

void TextMeasurer::setShared(const TextMeasurer* measurer) { g_shared.store(measurer); }

double FixedTextMeasurer::charWidth(QChar c, const QFont& font) const {
    return (c.unicode() < 0x100 ? m_ascii : m_wide) * pixelSize(font);
}

double FixedTextMeasurer::lineHeight(const QFont& font) const { return m_line * pixelSize(font); }

QSizeF FixedTextMeasurer::singleLineSize(const QString& text, const QFont& font) const {
    double w = 0;
    for (QChar c : text) {
        if (c.isLowSurrogate()) continue;
        w += charWidth(c == QLatin1Char('\n') ? QLatin1Char(' ') : c, font);
    }
    return QSizeF(w, lineHeight(font));
}

QSizeF FixedTextMeasurer::boundingSize(const QString& text, const QFont& font, double width,
                                       double maxHeight, LineBreakMode) const {
    if (text.isEmpty()) return QSizeF(0, 0);
    const double lh = lineHeight(font);
    int lines = 1;
    double x = 0, used = 0;
    for (QChar c : text) {
        if (c.isLowSurrogate()) continue;
        if (c == QLatin1Char('\n')) {
            ++lines;
            x = 0;
            continue;
        }
        double cw = charWidth(c, font);
        if (x > 0 && x + cw > width + 1e-9) {
            ++lines;
            x = 0;
        }
        x += cw;
        used = std::max(used, x);
    }
    if (maxHeight > 0) lines = std::min(lines, std::max(0, int(std::floor((maxHeight + 1e-9) / lh))));
    return QSizeF(std::min(used, width), lines * lh);
}

} // namespace kit
