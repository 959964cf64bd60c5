#pragma once
// One order: the order configuration of a schedule for a patient, a row of
// the order lists, or an order's detail. Each reply fills the keys it has,
// all read from the top level of the reply object (beside "code" and "flag").
// Text fields keep the reply's value and JSON type, so an id travels on into
// later requests exactly as it came.

#include "ConfirmInfo.h"
#include "models/PayChannel.h"
#include "models/TimeSection.h"

#include "session/RequireConfig.h"

#include "net/ModelBase.h"

#include <QList>
#include <QVariant>
#include <memory>
#include <optional>

namespace booking {

// What the order detail offers for an order (`OrderResult::action`).
enum OrderAction {
    OrderActionUnpaid = 1,       // pay or cancel
    OrderActionCancellable = 2,
    OrderActionVisited = 4,      // may be booked again
    OrderActionCancelled = 10,   // may be booked again
};

class OrderResult : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant hospDeptId;           // "hospDeptId"
    QVariant deptName;             // "deptName"
    QVariant clinicFee;            // "clinicFee", fen (a number)
    QVariant clinicTypeId;         // "clinicTypeId"
    QVariant clinicType;           // "clinicType"
    QVariant clinicAddress;        // "clinicAddress"
    QVariant hospitalId;           // "hospitalId"
    QVariant hospitalName;         // "hospitalName"
    QVariant expertId;             // "expertId"
    QVariant expertName;           // "expertName"
    QVariant expertPhoto;          // "expertPhoto"
    QVariant expertTechicalTile;   // "expertTechicalTitle"
    QVariant expertAcademicTitle;  // "expertAcademicTitle"
    int ageTopLimit = 0;           // "ageTopLimit"
    int ageLowerLimit = 0;         // "ageLowerLimit"
    int sexLimit = 0;              // "sexLimit"
    QVariant visitDate;            // "visitDate"
    QVariant visitTime;            // "visitTime", the half-day
    QVariant fetchAddress;         // "fetchAddress"
    QVariant fetchTime;            // "fetchTime"
    int hasEscort = 0;             // "hasEsort"
    QVariant payTypeName;          // "payTypeName"
    std::optional<QList<TimeSectionPtr>> timeSections;               // "timeSections"
    std::optional<QList<session::RequireConfigPtr>> requiredConfigs; // "requiredConfigs"
    std::optional<QList<PayChannelPtr>> payChannels;                 // "payChannels"
    QVariant orderNo;              // "orderNo"
    QVariant createdTime;          // "createdTime"
    QVariant hospDeptName;         // "hospDeptName"
    QVariant name;                 // "name", the patient's
    QVariant clinicDate;           // "clinicDate"
    QVariant clinicTime;           // "clinicTime"
    QVariant orderStatus;          // "orderStatus", display text
    int action = 0;                // "action", an OrderAction
    QVariant cardNo;               // "cardNo"
    QVariant agentName;            // "agentName"
    QVariant agentCardNO;          // "agentCardNO"
    QVariant agentMobile;          // "agentMobile"
    QVariant payType;              // "payType", a pay-channel key
    QVariant clinicNo;             // "clinicNo"
    QVariant hospEserialNo;        // "hospEserialNo"
    QVariant waitEserialNo;        // "waitEserialNo"
    quint32 orderType = 0;         // "orderType", session::OrderType
    QVariant visitType;            // "visitType"
    QVariant hospitalAddress;      // "hospitalAddress"
    QVariant mobile;               // "mobile"
    // Of a placed order: the back-end recorded its payment ("paid"), and
    // the session and patient it books ("shiftCaseId", "patientId").
    bool paid = false;
    QVariant shiftCaseId;
    QVariant patientId;
};

using OrderResultPtr = std::shared_ptr<OrderResult>;

} // namespace booking
