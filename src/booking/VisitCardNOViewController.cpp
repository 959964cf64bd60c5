/*
 * Keeps the entry list handed over in the page parameters and gives the page its title and
 * background. Each appearance takes the list anew if the key is present; otherwise the list held
 * before stays.
 */
#include "VisitCardNOViewController.h"

#include "ui/Theme.h"

namespace booking {

VisitCardNOViewController::VisitCardNOViewController() { setTitle(QStringLiteral("初/复诊")); }

void VisitCardNOViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(ui::theme::cardPageBackground());
}

void VisitCardNOViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    if (parameters().contains(QStringLiteral("curRequiredEntrys")))
        reloadData(parameters().value(QStringLiteral("curRequiredEntrys")));
}

void VisitCardNOViewController::reloadData(const QVariant& entries) { m_requiredEntrys = entries; }

} // namespace booking
