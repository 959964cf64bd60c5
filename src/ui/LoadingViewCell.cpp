/*
 * Keeps a spinner centred in the row and running. The spinner is created on first use, and each
 * layout pass places it, raises it and starts it if it is idle.
 */
#include "LoadingViewCell.h"

#include "kit/ui/ActivityIndicator.h"

namespace ui {

LoadingViewCell::LoadingViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {}

kit::ActivityIndicator* LoadingViewCell::activityView() {
    if (!m_activityView) {
        m_activityView = new kit::ActivityIndicator(kit::ActivityIndicator::Style::Gray);
        m_activityView->setHidesWhenStopped(true);
        addSubview(m_activityView);   // on the cell itself, not its content view
    }
    return m_activityView;
}

void LoadingViewCell::startAnimating() { activityView()->startAnimating(); }

void LoadingViewCell::stopAnimating() { activityView()->stopAnimating(); }

void LoadingViewCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const QSizeF size = frame().size();
    // The spinner keeps the size it came with; only its position is worked out here.
    const QSizeF spinner = activityView()->frame().size();
    activityView()->setFrame(QRectF((size.width() - spinner.width()) / 2, (size.height() - spinner.height()) / 2,
                                    spinner.width(), spinner.height()));
    bringSubviewToFront(activityView());
    // A layout pass also restarts a spinner halted by stopAnimating(), so a reused row spins
    // again.
    if (!activityView()->isAnimating()) activityView()->startAnimating();
}

} // namespace ui
