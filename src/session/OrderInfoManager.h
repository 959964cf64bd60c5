#pragma once
// What the patient has chosen while walking a booking flow, kept in memory
// for the whole process: each screen of the flow writes its choice here and
// later screens read it. It also turns the choices into the order-submission
// and pay-type request dictionaries.

#include "Contact.h"
#include "Department.h"
#include "RequireConfig.h"
#include "models/PayChannel.h"
#include "models/TimeSection.h"
#include "models/Doctor.h"
#include "models/Schedule.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace session {

enum OrderType { OrderTypeNone = 0, OrderTypeAppointment = 1, OrderTypeRegistration = 2 };
enum OrderPayMode { OrderPayModeAtHospital = 0, OrderPayModeOnline = 1, OrderPayModeChoose = 2 };

class OrderInfoManager {
public:
    static OrderInfoManager* shareManager();
    // Everything back to a fresh start, the hospital id and pay mode too.
    static void resetShared();

    // Back to the start of a flow: the pay mode and pay channel too (a
    // flow asks its visit type's pay mode again); the hospital id stays.
    void clear();

    // Order-submission parameters (a QVariantMap), or the text naming the
    // first missing choice (a QString). Callers test which one they got.
    QVariant getOrderParams() const;
    // Pay-type query parameters; never a message.
    QVariantMap getOrderPayTypeParams() const;
    // The plain selections, without extra entries and without checks.
    QVariantMap getOrderParamsNoRequire() const;

    QVariant selectedHospitalId;
    int orderType = 0;                  // OrderType
    int orderPayType = 0;               // OrderPayMode, sent as "payType"
    QVariant payType;                   // pay-channel key, or "afterpay"
    DepartmentPtr selectedDeparment;
    doctors::DoctorPtr selectedDoctor;
    doctors::SchedulePtr selectedSchedule;
    RequireConfigPtr selectedRequiredConfig;
    ContactPtr selectedContact;
    booking::TimeSectionPtr selectedTimeSection;
    booking::PayChannelPtr selectedPayChannel;
    QVariant selectedPayOption;         // "去医院支付" or "在线支付"

private:
    // The plain selections shared by the builders (step 2 of the order
    // parameters), each only when present and not null.
    void putSelections(QVariantMap& params) const;
    // The filled extra entries. With `check`, the first required entry left
    // unanswered gives its message in `message` and the walk stops.
    QVariantList requiredDatas(bool check, bool nameByCtrlId, QString* message) const;
};

} // namespace session
