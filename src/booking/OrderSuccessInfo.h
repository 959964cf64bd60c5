#pragma once
// The answer to an order submission: the new order's number and where and
// when the visit is.

#include "net/ModelBase.h"

#include <QVariant>
#include <memory>

namespace booking {

class OrderSuccessInfo : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant ID;              // "orderNo": the order that is paid next
    QVariant clinicAddress;   // "clinicAddress"
    QVariant orderDate;       // "orderDate"
    QVariant clinicDate;      // "clinicDate"
    QVariant clinicTime;      // "clinicTime"
    QVariant fetchAddress;    // "fetchAddress"
    QVariant orderMsg;        // "orderMsg"
    bool needPay = false;     // "needPay": the order still has to be paid
};

using OrderSuccessInfoPtr = std::shared_ptr<OrderSuccessInfo>;

} // namespace booking
