/*
 * Sends the report requests and turns their replies into records. Each task method first calls the
 * base class's start, then passes its path and a judge function to post(). The judge decides from
 * the result and the reply whether a record can be built, and the completion receives the
 * untouched result together with that record or an invalid QVariant.
 */
#include "ReportTasks.h"

#include "ReportRecords.h"

#include "net/VantoroHttpClient.h"

namespace records {

namespace {

using Reply = std::function<void(const net::ResultPtr&, const QVariant&)>;

// Posts on the main client and hands `completion` what `judge` makes of
// the reply.
void post(const QString& path, const QVariantMap& params, net::TaskBase::Completion completion,
          QVariant (*judge)(const net::ResultPtr&, const QVariant&)) {
    net::VantoroHttpClient::shareClient().POST(
        path, params, [completion = std::move(completion), judge](const net::ResultPtr& result, const QVariant& reply) {
            // The judge runs only when someone is waiting for the record. It is a plain function
            // pointer, so it can hold no state of its own.
            if (completion) completion(result, judge(result, reply));
        });
}

QVariant reportListWhenCodeZero(const net::ResultPtr& result, const QVariant& reply) {
    // The flag is not looked at here, unlike in the two judges below. A list may therefore arrive
    // with a result whose flag is not zero, and the receiver has to check the flag itself, as the
    // report list page does.
    if (!net::TaskBase::codeZero(result) || !kit::isMap(reply)) return {};
    return kit::wrap(ReportList::make(reply.toMap()));
}

QVariant picturesWhenCodeAndFlagZero(const net::ResultPtr& result, const QVariant& reply) {
    if (!net::TaskBase::codeAndFlagZero(result) || !kit::isMap(reply)) return {};
    return kit::wrap(net::makeModel<ReportPic>(reply.toMap()));
}

QVariant textWhenCodeAndFlagZero(const net::ResultPtr& result, const QVariant& reply) {
    if (!net::TaskBase::codeAndFlagZero(result) || !kit::isMap(reply)) return {};
    return kit::wrap(Report::make(reply.toMap()));
}

} // namespace

void CheckUpReportListTask::CheckUpReportListTaskWithParams(const QVariantMap& params, Completion completion) {
    // The base class gets the completion first, because the next line moves it away.
    TaskBase::startTaskWithParams(params, completion);
    post(path(), params, std::move(completion), reportListWhenCodeZero);
}

void CardTask::cardTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    post(path(), params, std::move(completion), reportListWhenCodeZero);
}

void ReportJianchaTask::picTaskWithParms(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    // Gives a ReportPic, just as ReportTask's picture request does; the two classes differ in the
    // path they name, not in how a reply is read.
    post(picturePath(), params, std::move(completion), picturesWhenCodeAndFlagZero);
}

void ReportJianchaTask::textTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    post(textPath(), params, std::move(completion), textWhenCodeAndFlagZero);
}

void ReportTask::reportPicTaskWithParms(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    post(picturePath(), params, std::move(completion), picturesWhenCodeAndFlagZero);
}

void ReportTask::reportTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    // The completion's data unwraps to a Report, or is invalid when code and flag are not both
    // zero.
    post(textPath(), params, std::move(completion), textWhenCodeAndFlagZero);
}

} // namespace records
