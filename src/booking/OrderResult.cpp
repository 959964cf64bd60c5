/*
 * Maps the top-level keys of a reply onto an order record, whether it is a configuration, a list
 * row or a detail. Plain fields go through net::copyPresent, while the three nested arrays go
 * through listOf, which turns their elements into model objects. The two groups differ when a
 * record is filled twice: a list is replaced by what the newer reply holds, even if that is
 * nothing.
 */
#include "OrderResult.h"

#include "net/DataTools.h"

namespace booking {

namespace {

// A list field: the objects of an array (other elements dropped); absent
// when the key holds no array.
template <class T>
std::optional<QList<std::shared_ptr<T>>> listOf(const QVariantMap& dict, const QString& key) {
    // nullopt says that the key gave no list, which stays distinct from a list that was sent, so
    // callers must test the optional before they read it.
    const QVariant list = net::DataTools::extractList<T>(QVariant(dict), key);
    if (!list.isValid()) return std::nullopt;
    return net::DataTools::models<T>(list);
}

} // namespace

void OrderResult::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "hospDeptId", hospDeptId);
    net::copyPresent(dict, "deptName", deptName);
    net::copyPresent(dict, "clinicFee", clinicFee);
    net::copyPresent(dict, "clinicTypeId", clinicTypeId);
    net::copyPresent(dict, "clinicType", clinicType);
    net::copyPresent(dict, "clinicAddress", clinicAddress);
    net::copyPresent(dict, "hospitalId", hospitalId);
    net::copyPresent(dict, "hospitalName", hospitalName);
    net::copyPresent(dict, "expertId", expertId);
    net::copyPresent(dict, "expertName", expertName);
    net::copyPresent(dict, "expertPhoto", expertPhoto);
    // The key and the member are spelled differently. The key has to match the reply, so renaming
    // the member must leave the string alone.
    net::copyPresent(dict, "expertTechicalTitle", expertTechicalTile);
    net::copyPresent(dict, "expertAcademicTitle", expertAcademicTitle);
    net::copyPresent(dict, "ageTopLimit", ageTopLimit);
    net::copyPresent(dict, "ageLowerLimit", ageLowerLimit);
    net::copyPresent(dict, "sexLimit", sexLimit);
    net::copyPresent(dict, "visitDate", visitDate);
    net::copyPresent(dict, "visitTime", visitTime);
    net::copyPresent(dict, "fetchAddress", fetchAddress);
    net::copyPresent(dict, "fetchTime", fetchTime);
    net::copyPresent(dict, "hasEsort", hasEscort);
    net::copyPresent(dict, "payTypeName", payTypeName);
    // Assigned outright, unlike the fields around it: a reply without "timeSections" sets nullopt
    // and drops the sections of an earlier call.
    timeSections = listOf<TimeSection>(dict, QStringLiteral("timeSections"));
    requiredConfigs = listOf<session::RequireConfig>(dict, QStringLiteral("requiredConfigs"));
    payChannels = listOf<PayChannel>(dict, QStringLiteral("payChannels"));
    net::copyPresent(dict, "orderNo", orderNo);
    net::copyPresent(dict, "createdTime", createdTime);
    net::copyPresent(dict, "hospDeptName", hospDeptName);
    net::copyPresent(dict, "name", name);
    net::copyPresent(dict, "clinicDate", clinicDate);
    net::copyPresent(dict, "clinicTime", clinicTime);
    net::copyPresent(dict, "orderStatus", orderStatus);
    net::copyPresent(dict, "action", action);
    net::copyPresent(dict, "cardNo", cardNo);
    net::copyPresent(dict, "agentName", agentName);
    net::copyPresent(dict, "agentCardNO", agentCardNO);
    net::copyPresent(dict, "agentMobile", agentMobile);
    net::copyPresent(dict, "payType", payType);
    net::copyPresent(dict, "clinicNo", clinicNo);
    net::copyPresent(dict, "hospEserialNo", hospEserialNo);
    net::copyPresent(dict, "waitEserialNo", waitEserialNo);
    // Read as an unsigned number because payFinished compares it with 0 and orderListPage with 2.
    // Left at 0, it makes payFinished fall back to the booking's own type.
    net::copyPresent(dict, "orderType", orderType, [](const QVariant& v) { return kit::unsignedIntValue(v); });
    net::copyPresent(dict, "visitType", visitType);
    net::copyPresent(dict, "hospitalAddress", hospitalAddress);
    net::copyPresent(dict, "mobile", mobile);
    net::copyPresent(dict, "paid", paid);
    net::copyPresent(dict, "shiftCaseId", shiftCaseId);
    net::copyPresent(dict, "patientId", patientId);
}

} // namespace booking
