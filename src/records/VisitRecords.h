#pragma once
// The records of a patient's visit and their requests: waiting-queue tickets,
// surgery appointments, charged prescriptions and their drugs.
//
//   TicketsTask                  "/wait/list.json"              main client
//   WaitingInfoTask              "/wait/list.json"              main client (by card number)
//   GetOperationRecordListTask   "/surgery/list.json"           second client
//   DeleteOperationRecordTask    "/surgery/delete.json"         second client
//   PrescriptionListTask         "/recipe/getbydossierid.json"  main client, keeps its request
//   PrescriptionTask             "/manager/recipe/detail.json"  main client, keeps its request
//
// Every list task hands on a list only for a reply that is a JSON object
// (with code 0, and flag 0 where the task says so): a reply of any other
// shape has no data, so a screen never reads it as an empty success.

#include "net/ModelBase.h"
#include "net/TaskBase.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace records {

// One ticket of a patient in a waiting queue. The values stay as the reply
// gives them (a number stays a number); absent or null keys stay invalid.
class Ticket : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant mySeq;
    QVariant name;
    QVariant deptName;
    QVariant docName;
    QVariant currentSeq;
    QVariant state;
    QVariant predictTime;
    QString watingNum;     // "waitingNum" as a whole number's text ("%d")
    QVariant watingRoom;   // "waitingRoomAddress"
    QVariant timeDes;      // "timeDesc"

    // The leading whole number of a text (0 without one), a number cut toward
    // zero; what "waitingNum" becomes.
    static int leadingInteger(const QVariant& value);
};
using TicketPtr = std::shared_ptr<Ticket>;

// One queue record of a visit card (the card-number queue list). Every value
// stays as the reply gives it (a number stays a number); an absent or null
// key stays invalid.
class WaitingInfo : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant mySeq;
    QVariant name;
    QVariant currentSeq;
    QVariant state;
    QVariant predictTime;
    QVariant waitingNum;
    QVariant waitingRoomAddress;
    QVariant deptName;
    QVariant doctorName;
    QVariant visitedNum;
};
using WaitingInfoPtr = std::shared_ptr<WaitingInfo>;

// The text of a value as the screens show it; empty when there is none.
QString shown(const QVariant& value);

// A surgery appointment of a patient.
class OperationMessage : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    qint64 operationId = 0;
    QString operationName;
    QString operationTime;
    QString patienName;
    int operationStatus = 0;

    // "预约成功", "已手术 ", "未手术 ", "取消", or empty for another value.
    static QString statusText(int status);
};
using OperationMessagePtr = std::shared_ptr<OperationMessage>;

class PrescriptionListItem : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant ID;           // "recipeId", sent back as it came
    QString expertName;
    QString feeDate;
};
using PrescriptionListItemPtr = std::shared_ptr<PrescriptionListItem>;

class DrugItem : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QString drugName;
    QString drugNum;
    QString drugUnit;
};
using DrugItemPtr = std::shared_ptr<DrugItem>;

// Data: QList<TicketPtr> as a wrapped model list (net::DataTools::models),
// for code 0 and a reply object; the flag is the screen's to judge.
class TicketsTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/wait/list.json"); }
    void ticketsTaskWithParams(const QVariantMap& params, Completion completion);
    void startTaskWithParams(const QVariantMap& params, Completion completion) override {
        ticketsTaskWithParams(params, std::move(completion));
    }
};

// Data: the records for code and flag 0 and a reply object (an empty list
// when "items" holds none).
class GetOperationRecordListTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/surgery/list.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

// Data: the raw reply.
class DeleteOperationRecordTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/surgery/delete.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

class PrescriptionListTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/recipe/getbydossierid.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

class PrescriptionTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/manager/recipe/detail.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

// The card-number queue: data, for code 0 and a reply object, a WaitingInfo
// per object element of "items" (a wrapped model list, empty without
// "items"); no data for any other reply.
class WaitingInfoTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/wait/list.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

// The models of a list a task handed on.
QList<TicketPtr> ticketsOf(const QVariant& data);
QList<WaitingInfoPtr> waitingInfosOf(const QVariant& data);
QList<OperationMessagePtr> operationsOf(const QVariant& data);
QList<PrescriptionListItemPtr> prescriptionsOf(const QVariant& data);
QList<DrugItemPtr> drugsOf(const QVariant& data);

} // namespace records
