/*
 * Puts the check-code form below the top bar of a titled page.
 */
#include "SubscribeOrderCheckCodeViewController.h"

#include "OrderCheckCodeView.h"

#include "ui/Theme.h"

#include "kit/ui/Label.h"

namespace booking {

SubscribeOrderCheckCodeViewController::SubscribeOrderCheckCodeViewController() {
    setTitle(QStringLiteral("验证手机"));
}

void SubscribeOrderCheckCodeViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    const double top = ui::theme::kTopBarHeight;
    // A view without a height yet counts as 568, so the form still gets a positive height.
    const double height = view()->frame().height() > 0 ? view()->frame().height() : 568;
    m_orderCheckCodeView = new OrderCheckCodeView(QRectF(0, top, 320, height - top));
    view()->addSubview(m_orderCheckCodeView);
    m_orderCheckCodeView->smsLabel()->setBackgroundColor(Qt::white);
}

} // namespace booking
