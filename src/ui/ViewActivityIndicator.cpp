/*
 * Shows one shared spinner centred in whichever view asked last. Starting it in another view moves
 * it there, so only one view at a time can show it, and a stop counts only from the view that
 * holds it.
 */
#include "ViewActivityIndicator.h"

#include "kit/ui/ActivityIndicator.h"

#include <QPointer>

namespace ui {

kit::ActivityIndicator* ViewActivityIndicator::sharedIndicator() {
    static QPointer<kit::ActivityIndicator> indicator;
    // Made once; made again only if a view that held it took it down with it.
    if (!indicator) indicator = new kit::ActivityIndicator(kit::ActivityIndicator::Style::Gray);
    return indicator;
}

void ViewActivityIndicator::startActivityIndicatorWithColor(kit::View* view, const QColor& color) {
    if (!view) return;
    kit::ActivityIndicator* spinner = sharedIndicator();
    const QSizeF s = spinner->frame().size();
    const QSizeF v = view->frame().size();
    // A view no larger than the spinner in either direction is skipped, and the spinner stays
    // where it was. Otherwise a 20 by 20 spinner in a 100 by 50 view lands at 40, 15.
    if (v.width() <= s.width() || v.height() <= s.height()) return;
    spinner->setFrame(QRectF((v.width() - s.width()) / 2, (v.height() - s.height()) / 2, s.width(), s.height()));
    // An invalid colour, which startActivityIndicator passes, leaves the spinner's present colour
    // alone.
    if (color.isValid()) spinner->setColor(color);
    if (spinner->superview() != view) view->addSubview(spinner);
    view->bringSubviewToFront(spinner);
    if (!spinner->isAnimating()) spinner->startAnimating();
}

void ViewActivityIndicator::startActivityIndicator(kit::View* view) {
    startActivityIndicatorWithColor(view, QColor());
}

void ViewActivityIndicator::stopActivityIndicator(kit::View* view) {
    kit::ActivityIndicator* spinner = sharedIndicator();
    // A late stop from a view that has lost the spinner must not end it for the new holder.
    if (view && spinner->isAnimating() && spinner->superview() == view) spinner->stopAnimating();
}

} // namespace ui
