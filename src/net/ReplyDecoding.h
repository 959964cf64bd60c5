#pragma once
// What a task hands its caller: the reply decoded only when code and flag
// read 0 and the reply is an object, nil data otherwise.
//
//     run(post, false, decoding(completion, one<DepartmentInfo>()));

#include "DataTools.h"
#include "List.h"
#include "TaskBase.h"

#include <functional>

namespace net {

// Makes a successful reply object into the task's data.
using Decode = std::function<QVariant(const QVariantMap& reply)>;

inline TaskBase::Completion decoding(const TaskBase::Completion& completion, Decode decode) {
    return [completion, decode = std::move(decode)](const ResultPtr& result, const QVariant& response) {
        QVariant data;
        if (TaskBase::codeAndFlagZero(result) && kit::isMap(response)) data = decode(response.toMap());
        if (completion) completion(result, data);
    };
}

// One model from the whole reply.
template <class T>
Decode one() {
    return [](const QVariantMap& reply) { return kit::wrap(makeModel<T>(reply)); };
}

// The models of the array under `key` (nil without an array).
template <class T>
Decode arrayOf(const char* key) {
    return [key](const QVariantMap& reply) { return DataTools::extractList<T>(reply, QLatin1String(key)); };
}

// A page: paging numbers and the models under `key`.
template <class T>
Decode listOf(const char* key) {
    return [key](const QVariantMap& reply) {
        return kit::wrap(List::make(reply, modelFactory<T>(), QLatin1String(key)));
    };
}

} // namespace net
