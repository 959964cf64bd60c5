/*
 * Fetches the campuses and passes them on as a List of Branch. The sending lambda borrows params
 * by reference, so it relies on being called before the method returns, while the reply handler
 * keeps its own copy of completion.
 */
#include "BranchTask.h"

#include "Branch.h"

#include "net/List.h"
#include "net/VantoroHttpClientNew.h"

namespace home {

void BranchTask::branchTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return net::VantoroHttpClientNew::shareClient().POST(QStringLiteral("/hospital/subhospital/list.json"),
                                                                 params, std::move(reply));
        },
        false, [completion](const net::ResultPtr& result, const QVariant& response) {
            // Stays invalid when the code is not 0 or the reply is no dictionary. The completion
            // still runs then, so a caller must check the data before unwrapping it.
            QVariant data;
            if (codeZero(result) && kit::isMap(response))
                data = kit::wrap(net::List::make(response.toMap(), net::modelFactory<Branch>()));
            if (completion) completion(result, data);
        });
}

} // namespace home
