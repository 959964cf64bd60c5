#pragma once
// A page showing the plain check-code form (title "验证手机"). It reads no
// parameter, sends nothing and opens nothing; its submit button has no
// effect. The order's SMS step is S10056.

#include "OrderCheckCodeView.h"

#include "app/PMViewController.h"

#include <QPointer>

namespace booking {

class SubscribeOrderCheckCodeViewController : public app::PMViewController {
    Q_OBJECT
public:
    SubscribeOrderCheckCodeViewController();
    void viewDidLoad() override;
    OrderCheckCodeView* orderCheckCodeView() const { return m_orderCheckCodeView; }

private:
    QPointer<OrderCheckCodeView> m_orderCheckCodeView;
};

} // namespace booking
