#pragma once
// What the record screens share: their background, the 10-point gap between
// cards, the empty-state line and the failure texts.

#include "net/Result.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QWidget;

namespace kit {
class Label;
class View;
}

namespace records {

// The record screens' page colour.
QColor pageBackground();

// A plain 10-point gap of `color` (section headers between cards).
QWidget* makeGap(const QColor& color);

// The empty-state panel: transparent, holding one centred light-grey line
// `lineHeight` high at `lineTop`, in the system font of `fontSize`.
kit::View* makeEmptyState(const QRectF& frame, const QString& text, double lineTop, double lineHeight,
                          double fontSize, QWidget* parent);

// The envelope's message, empty when it has none.
QString messageOf(const net::ResultPtr& result);
bool isCancelled(const net::ResultPtr& result);

} // namespace records
