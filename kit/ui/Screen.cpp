/*
 * Keeps one screen size for the whole process, which bounds() reads and tests replace; empty sizes
 * restore the default.
 */
#include "Screen.h"

namespace kit {

namespace {
QSizeF& screenSize() {
    static QSizeF size(320, 568);
    return size;
}
} // namespace

QRectF Screen::bounds() { return QRectF(QPointF(0, 0), screenSize()); }

void Screen::setSizeForTesting(const QSizeF& size) {
    screenSize() = size.isValid() && !size.isEmpty() ? size : QSizeF(320, 568);
}

} // namespace kit
