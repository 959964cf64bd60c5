/*
 * Turns queue, surgery and prescription replies into lists of models. A list task posts the
 * caller's dictionary, tests the envelope with codeZero or codeAndFlagZero, has itemsOf build its
 * model type from the reply, and calls the completion with the result and that list. When the test
 * fails the completion still runs, but with invalid data. The screens unwrap the list with the
 * matching function at the end, such as ticketsOf.
 */
#include "VisitRecords.h"

#include "net/DataTools.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"

#include "kit/foundation/Value.h"

#include <QRegularExpression>
#include <cmath>

namespace records {

namespace {

// The list under "items" of a reply object, an empty list when it holds
// none; invalid for a reply that is not an object.
QVariant itemsOf(const QVariant& reply, const net::ModelFactory& item) {
    if (!kit::isMap(reply)) return {};
    const QVariant list = net::DataTools::extractList(reply, item, QStringLiteral("items"));
    // An empty list is still valid data, which lets a caller tell "no records" from a reply it
    // cannot use.
    return list.isValid() ? list : QVariant(QVariantList());
}

} // namespace

QString shown(const QVariant& value) { return net::isPresent(value) ? kit::stringValue(value) : QString(); }

int Ticket::leadingInteger(const QVariant& value) {
    if (kit::isNumber(value)) {
        const double number = kit::doubleValue(value);
        // NaN and infinity have no whole number and become 0; clamping alone would let NaN through
        // to the cast.
        if (!std::isfinite(number)) return 0;
        // The clamp comes before the cast because converting a double outside the int range is
        // undefined. So 3.9 gives 3, -3.9 gives -3, and 1e12 gives 2147483647.
        return int(std::clamp(std::trunc(number), double(INT_MIN), double(INT_MAX)));
    }
    // Only digits at the start count, after optional blanks and a sign: "12人" gives 12, "3.9"
    // gives 3, and "约5" gives 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = leading.match(kit::stringValue(value));
    if (!match.hasMatch()) return 0;
    bool ok = false;
    // Twelve characters hold a sign and eleven digits, more than an int needs, and always fit a
    // qint64. A text of twenty nines is cut to 999999999999 and then clamped to 2147483647; uncut,
    // the conversion would overflow and the result would be 0.
    const qint64 number = match.captured(1).left(12).toLongLong(&ok);
    if (!ok) return 0;
    return int(std::clamp<qint64>(number, INT_MIN, INT_MAX));
}

void Ticket::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "mySeq", mySeq);
    net::copyPresent(dict, "name", name);
    net::copyPresent(dict, "deptName", deptName);
    net::copyPresent(dict, "docName", docName);
    net::copyPresent(dict, "currentSeq", currentSeq);
    net::copyPresent(dict, "state", state);
    net::copyPresent(dict, "predictTime", predictTime);
    const QVariant waiting = dict.value(QStringLiteral("waitingNum"));
    // An absent or null count leaves the text empty, while a present value without a leading
    // number becomes "0".
    if (net::isPresent(waiting)) watingNum = QString::number(leadingInteger(waiting));
    net::copyPresent(dict, "waitingRoomAddress", watingRoom);
    net::copyPresent(dict, "timeDesc", timeDes);
}

// Reads the same reply path as Ticket but keeps waitingNum as received, and takes the doctor from
// "doctorName" where Ticket reads "docName".
void WaitingInfo::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "mySeq", mySeq);
    net::copyPresent(dict, "name", name);
    net::copyPresent(dict, "currentSeq", currentSeq);
    net::copyPresent(dict, "state", state);
    net::copyPresent(dict, "predictTime", predictTime);
    net::copyPresent(dict, "waitingNum", waitingNum);
    net::copyPresent(dict, "waitingRoomAddress", waitingRoomAddress);
    net::copyPresent(dict, "deptName", deptName);
    net::copyPresent(dict, "doctorName", doctorName);
    net::copyPresent(dict, "visitedNum", visitedNum);
}

// The reply's surgery keys land in fields with operation names. Without a "status" the field stays
// 0, for which statusText gives an empty text.
void OperationMessage::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "surgeryId", operationId);
    net::copyPresent(dict, "surgeryName", operationName);
    net::copyPresent(dict, "surgeryTime", operationTime);
    net::copyPresent(dict, "patientName", patienName);
    net::copyPresent(dict, "status", operationStatus);
}

QString OperationMessage::statusText(int status) {
    switch (status) {
    case 1: return QStringLiteral("预约成功");
    // This text and the next end in a space, so code that compares them must include it.
    case 2: return QStringLiteral("已手术 ");
    case 3: return QStringLiteral("未手术 ");
    case 4: return QStringLiteral("取消");
    default: return {};
    }
}

void PrescriptionListItem::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "recipeId", ID);
    net::copyPresent(dict, "expertName", expertName);
    net::copyPresent(dict, "feeDate", feeDate);
}

void DrugItem::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "drugName", drugName);
    net::copyPresent(dict, "drugNum", drugNum);
    net::copyPresent(dict, "drugUnit", drugUnit);
}

void TicketsTask::ticketsTaskWithParams(const QVariantMap& params, Completion completion) {
    // The call names TaskBase because an unqualified one would reach this class's override, which
    // calls this method again without end. The completion is not moved, since the reply callback
    // below needs it too.
    TaskBase::startTaskWithParams(params, completion);
    // The first lambda borrows params by reference, so run must call it before this method
    // returns. The second keeps its own copy of the completion, which has to last until the reply
    // arrives.
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); }, false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            // Only the code is tested here, so a list can arrive together with a nonzero flag; the
            // caller must look at the flag in the result.
            if (codeZero(result)) data = itemsOf(response, net::modelFactory<Ticket>());
            if (completion) completion(result, data);
        });
}

void WaitingInfoTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); }, false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeZero(result)) data = itemsOf(response, net::modelFactory<WaitingInfo>());
            if (completion) completion(result, data);
        });
}

void GetOperationRecordListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClientNew::shareClient().POST(path(), params, std::move(reply)); },
        false, [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            // Unlike the queue tasks, a nonzero flag also leaves the data invalid, even if the
            // reply carries items.
            if (codeAndFlagZero(result)) data = itemsOf(response, net::modelFactory<OperationMessage>());
            if (completion) completion(result, data);
        });
}

void DeleteOperationRecordTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClientNew::shareClient().POST(path(), params, std::move(reply)); },
        true, [completion](const net::ResultPtr& result, const QVariant& response) {
            // The reply is passed on whatever the result says, so the caller must check the result
            // before relying on the data.
            if (completion) completion(result, response);
        });
}

void PrescriptionListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); }, true,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result)) data = itemsOf(response, net::modelFactory<PrescriptionListItem>());
            if (completion) completion(result, data);
        });
}

void PrescriptionTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); }, true,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            // The drugs also come from "items", so a reply object without that key gives an empty
            // list.
            if (codeAndFlagZero(result)) data = itemsOf(response, net::modelFactory<DrugItem>());
            if (completion) completion(result, data);
        });
}

// Each function must get data from the task that builds its type: ticketsOf belongs to TicketsTask
// and waitingInfosOf to WaitingInfoTask, although both tasks post to the same path.
QList<TicketPtr> ticketsOf(const QVariant& data) { return net::DataTools::models<Ticket>(data); }
QList<WaitingInfoPtr> waitingInfosOf(const QVariant& data) { return net::DataTools::models<WaitingInfo>(data); }
QList<OperationMessagePtr> operationsOf(const QVariant& data) { return net::DataTools::models<OperationMessage>(data); }
QList<PrescriptionListItemPtr> prescriptionsOf(const QVariant& data) {
    return net::DataTools::models<PrescriptionListItem>(data);
}
QList<DrugItemPtr> drugsOf(const QVariant& data) { return net::DataTools::models<DrugItem>(data); }

} // namespace records
