#pragma once
// Base of every request task. A screen starts a task with a parameters
// dictionary and a completion and gets back the reply envelope and, when the
// task's rule judges the reply a success, its data.
//
// Every start of a task first runs the base start (which cancels a kept
// operation), then posts with its client and path; tasks that keep their
// operation store it and drop it again when their reply arrives, so a new
// start delivers -9999 to the previous caller first.
//
// A task of the main client with the code-and-flag rule:
//
//     void DoctorListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
//         TaskBase::startTaskWithParams(params, completion);
//         run([&](Reply reply) {
//                 return VantoroHttpClient::shareClient().POST("/doctor/list.json", params, std::move(reply));
//             },
//             false,   // true for the tasks that keep their operation
//             [completion](const ResultPtr& result, const QVariant& response) {
//                 QVariant data;
//                 if (codeAndFlagZero(result) && kit::isMap(response))
//                     data = kit::wrap(List::make(response.toMap(), modelFactory<Doctor>()));
//                 if (completion) completion(result, data);
//             });
//     }

#include "Result.h"

#include "kit/foundation/Lifetime.h"
#include "kit/net/HttpOperation.h"

#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace net {

class TaskBase {
public:
    using Completion = std::function<void(const ResultPtr& result, const QVariant& data)>;

    TaskBase();
    virtual ~TaskBase();
    TaskBase(const TaskBase&) = delete;
    TaskBase& operator=(const TaskBase&) = delete;

    // The base part of every start: cancels the kept operation.
    virtual void startTaskWithParams(const QVariantMap& params, Completion completion);
    // Cancels the kept operation, if any (it stays kept until its reply).
    void cancel();

    kit::HttpOperationPtr currentOperation() const { return m_currentOperation; }
    void setCurrentOperation(const kit::HttpOperationPtr& operation) { m_currentOperation = operation; }

    // The data rules.
    static bool codeAndFlagZero(const ResultPtr& result) {
        return Result::codeOf(result) == 0 && Result::flagOf(result) == 0;
    }
    static bool codeZero(const ResultPtr& result) { return Result::codeOf(result) == 0; }

protected:
    // What a client hands to its caller: envelope and reply (or error).
    using Reply = std::function<void(const ResultPtr& result, const QVariant& response)>;
    // Posts through `post` (a client call taking the reply callback). With
    // `keep`, the returned operation becomes the kept one and its reply drops
    // it again before `onReply` runs. A gated client returns no operation
    // and `onReply` never runs.
    void run(const std::function<kit::HttpOperationPtr(Reply)>& post, bool keep, Reply onReply);
    // The reply handler of a task with the code-and-flag rule: a successful
    // reply object becomes the data through `decode`; anything else hands
    // `completion` the envelope and no data.
    //
    //     run(post, false, decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
    //         return kit::wrap(makeModel<Doctor>(reply));
    //     }));
    using Decode = std::function<QVariant(const QVariantMap& reply)>;
    static Reply decodingWhenCodeAndFlagZero(Completion completion, Decode decode);

private:
    kit::HttpOperationPtr m_currentOperation;
    kit::Lifetime m_lifetime;
};

} // namespace net
