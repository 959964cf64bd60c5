#include "GetDepartListTask.h"

#include "net/ReplyDecoding.h"
#include "net/VantoroHttpClientNew.h"
#include "session/Department.h"

void GetDepartListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClientNew::shareClient().POST(path(), params, std::move(reply)); },
        true, net::decoding(completion, net::arrayOf<session::Department>("items")));
}
