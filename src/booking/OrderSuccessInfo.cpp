/*
 * Copies the reply to an order submission into a record, key by key.
 */
#include "OrderSuccessInfo.h"

namespace booking {

void OrderSuccessInfo::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    // PayTypeViewController pays this number in preference to the OrderResult's orderNo when it
    // holds both records.
    net::copyPresent(dict, "orderNo", ID);
    net::copyPresent(dict, "clinicAddress", clinicAddress);
    net::copyPresent(dict, "orderDate", orderDate);
    net::copyPresent(dict, "clinicDate", clinicDate);
    net::copyPresent(dict, "clinicTime", clinicTime);
    net::copyPresent(dict, "fetchAddress", fetchAddress);
    net::copyPresent(dict, "orderMsg", orderMsg);
    net::copyPresent(dict, "needPay", needPay);
}

} // namespace booking
