/*
 * Shows alerts and keeps two shared lists about them: a record of what was asked and pressed, and
 * weak pointers to the alerts still open. Showing an alert adds to both; the popup then reports
 * back through notePress and noteClosed. The records outlive the alerts, while the open list
 * shrinks as they close.
 */
#include "VTAlertView.h"

#include "VTAlertPopupView.h"

#include "kit/foundation/AppState.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"

#include <QPointer>

namespace ui {

namespace {

struct AlertState {
    QList<VTAlertView::Record> records;
    QList<QPointer<VTAlertPopupView>> visible;
};

AlertState& alertState() {
    // The reset is registered once, on first use of the state; the list object itself lives until
    // the program ends.
    static AlertState s;
    static const bool registered = kit::registerStateReset(kit::StateLayer::Screens, "alert view", &VTAlertView::reset);
    (void)registered;
    return s;
}

} // namespace

VTAlertPopupView* VTAlertView::showAlertWithTitle(const QString& title, const QString& message,
                                                  const QString& leftButton, const QString& rightButton,
                                                  Action leftAction, Action rightAction) {
    AlertState& s = alertState();
    auto* alert = new VTAlertPopupView(title, message);
    // A button without a title is not shown, whatever its callback.
    if (!leftButton.isEmpty())
        alert->addButton(leftButton, VTAlertPopupView::ButtonStyle::Cancel, std::move(leftAction));
    if (!rightButton.isEmpty())
        alert->addButton(rightButton, VTAlertPopupView::ButtonStyle::Default, std::move(rightAction));
    // The index is taken before the append, so it names the record added next: with two records
    // present the alert gets 2.
    alert->recordIndex = s.records.size();
    s.records.append({title, message, leftButton.isEmpty() ? QString() : leftButton,
                      rightButton.isEmpty() ? QString() : rightButton, QString()});
    s.visible.append(alert);
    if (kit::Window* window = kit::Window::keyWindow()) {
        window->addSubview(alert);
        window->bringSubviewToFront(alert);
        alert->showIn(window->bounds());
        alert->show();
    } else {
        // Without a key window the alert is still laid out, in a fixed area, and still listed, so
        // pressButton can reach it.
        alert->showIn(QRectF(0, 0, 320, 568));
    }
    return alert;
}

QList<VTAlertView::Record> VTAlertView::records() { return alertState().records; }

void VTAlertView::clearRecords() { alertState().records.clear(); }

QList<VTAlertPopupView*> VTAlertView::visibleAlerts() {
    QList<VTAlertPopupView*> out;
    for (const auto& alert : alertState().visible)
        if (alert) out.append(alert);
    return out;
}

bool VTAlertView::pressButton(const QString& title) {
    const QList<VTAlertPopupView*> alerts = visibleAlerts();
    if (alerts.isEmpty()) return false;
    // The last alert in the list is the one shown most recently. buttons() returns a copy, and the
    // loop ends right after the tap, which may close the alert; of two equal titles the first
    // added is tapped.
    for (const auto& info : alerts.last()->buttons()) {
        if (info.title == title) {
            info.button->tap();
            return true;
        }
    }
    return false;
}

void VTAlertView::notePress(int record, const QString& title) {
    AlertState& s = alertState();
    // An index outside the list, such as the initial -1, is ignored.
    if (record >= 0 && record < s.records.size()) s.records[record].pressed = title;
}

void VTAlertView::noteClosed(VTAlertPopupView* alert) {
    AlertState& s = alertState();
    // Entries whose alert was deleted without being dismissed are cleared out here as well.
    s.visible.removeIf([alert](const QPointer<VTAlertPopupView>& p) { return !p || p == alert; });
}

void VTAlertView::reset() {
    AlertState& s = alertState();
    // Open alerts go at once, with no fade and no callback. Those already fading have left the
    // list and finish by themselves.
    for (const auto& alert : s.visible) delete alert.data();
    s = AlertState();
}

} // namespace ui
