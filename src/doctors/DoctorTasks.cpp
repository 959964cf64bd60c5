// The request objects of the doctor and department screens. Each posts the
// caller's dictionary unchanged and decodes the reply only when code and flag
// read 0 and the reply is an object.

#include "DoctorInfoTask.h"
#include "DoctorListTask.h"
#include "ExpertTask.h"
#include "GetDepartListTask.h"
#include "GetKeShiPaiBanTask.h"
#include "ScheduleListTask.h"

#include "Doctor.h"
#include "Expert.h"
#include "MenZhen.h"
#include "Schedule.h"

#include "net/DataTools.h"
#include "net/List.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"
#include "session/Department.h"

namespace {

using net::ResultPtr;
using net::TaskBase;

// Decodes a successful reply object into the task's data.
using Decode = std::function<QVariant(const QVariantMap& reply)>;

// Wraps the caller's completion so that it runs for failures as well as successes. The result is
// passed on unchanged for its code and message, while data stays an invalid QVariant unless the
// reply was decoded. Both functions are held by value, since the reply comes after the starting
// method has returned.
TaskBase::Completion decoding(const TaskBase::Completion& completion, Decode decode) {
    return [completion, decode = std::move(decode)](const ResultPtr& result, const QVariant& response) {
        QVariant data;
        // Both conditions are needed: code 0 with flag 1, or a success whose body is not an
        // object, skips the decoder and hands over empty data.
        if (TaskBase::codeAndFlagZero(result) && kit::isMap(response)) data = decode(response.toMap());
        if (completion) completion(result, data);
    };
}

// The returned decoder holds key as a pointer and uses it when the reply arrives, so the text must
// outlive the request; string literals do.
template <class T>
Decode arrayOf(const char* key) {
    return [key](const QVariantMap& reply) { return net::DataTools::extractList<T>(reply, QLatin1String(key)); };
}

// Returns a whole List rather than a plain array, because DoctorPager also needs its pageNo,
// pageCount and recordCount.
Decode listOfDoctors(const char* key) {
    return [key](const QVariantMap& reply) {
        return kit::wrap(net::List::make(reply, net::modelFactory<doctors::Doctor>(), QLatin1String(key)));
    };
}

// Takes no key: the model is read from the top level of the reply object itself.
template <class T>
Decode one() {
    return [](const QVariantMap& reply) { return kit::wrap(net::makeModel<T>(reply)); };
}

} // namespace

// The request lambda captures by reference, so it is valid only until this method returns; the
// decoding completion holds its own copies and can run later.
void DoctorInfoTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        true, decoding(completion, one<doctors::Doctor>()));
}

void ScheduleListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        true, decoding(completion, arrayOf<doctors::Schedule>("items")));
}

// Same-day registration uses the same address and the same "items" key as the ordinary schedule.
// The base start step is left to the method called, so it runs once.
void ScheduleListTask::startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion) {
    startTaskWithParams(params, std::move(completion));
}

void DoctorListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false, decoding(completion, listOfDoctors("items")));
}

void DoctorListTask::startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return net::VantoroHttpClient::shareClient().POST(denghoPath(), params, std::move(reply));
        },
        false, decoding(completion, listOfDoctors("doctors")));
}

// The qualified TaskBase call runs the base step alone, without virtual dispatch.
void ExpertTask::startExpertTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false, decoding(completion, arrayOf<doctors::Expert>("items")));
}

// Goes through VantoroHttpClientNew, as the task below does, while the other tasks use
// VantoroHttpClient; keep each path with its own client.
void GetDepartListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClientNew::shareClient().POST(path(), params, std::move(reply)); },
        true, decoding(completion, arrayOf<session::Department>("items")));
}

// The reply becomes a single MenZhen, so the caller receives one wrapped object and not a list.
void GetKeShiPaiBanTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClientNew::shareClient().POST(path(), params, std::move(reply)); },
        true, decoding(completion, one<MenZhen>()));
}
