/*
 * Builds the small shared pieces of the record screens and reads the text and code out of network
 * results. Nothing is stored between calls, and theme colours are fetched each time.
 */
#include "RecordPages.h"

#include "ui/Theme.h"

#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace records {

QColor pageBackground() { return ui::theme::cardPageBackground(); }

QWidget* makeGap(const QColor& color) {
    // No parent is set, so the caller has to place the view and take ownership.
    auto* gap = new kit::View(QRectF(0, 0, 320, 10));
    gap->setBackgroundColor(color);
    return gap;
}

kit::View* makeEmptyState(const QRectF& frame, const QString& text, double lineTop, double lineHeight,
                          double fontSize, QWidget* parent) {
    auto* panel = new kit::View(frame, parent);
    panel->setBackgroundColor(Qt::transparent);
    auto* label = new kit::Label(QRectF(0, lineTop, frame.width(), lineHeight), panel);
    label->setText(text);
    label->setFont(kit::systemFont(fontSize));
    label->setTextColor(ui::theme::lightGrey());
    label->setTextAlignment(Qt::AlignCenter);
    return panel;
}

// A null result gives an empty string, which callers can test to use their own text.
QString messageOf(const net::ResultPtr& result) { return result ? result->message() : QString(); }

bool isCancelled(const net::ResultPtr& result) { return net::Result::codeOf(result) == -9999; }

} // namespace records
