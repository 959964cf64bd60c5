/*
 * Starts requests and can remember one so that it can be cancelled. A subclass calls
 * startTaskWithParams first, which cancels the remembered operation, then run, which stores the
 * new one only when keep is set; its reply clears it again.
 */
#include "TaskBase.h"

namespace net {

TaskBase::TaskBase() = default;

TaskBase::~TaskBase() = default;

void TaskBase::startTaskWithParams(const QVariantMap& params, Completion completion) {
    (void)params;
    (void)completion;
    cancel();
}

void TaskBase::cancel() {
    if (m_currentOperation) m_currentOperation->cancel();
}

void TaskBase::run(const std::function<kit::HttpOperationPtr(Reply)>& post, bool keep, Reply onReply) {
    if (!keep) {
        post(std::move(onReply));
        return;
    }
    // The callback is built before post returns the operation, so it finds the operation through
    // this slot, filled afterwards. The pointer is weak so that the callback does not own its
    // operation.
    auto slot = std::make_shared<std::weak_ptr<kit::HttpOperation>>();
    kit::HttpOperationPtr operation = post([this, alive = m_lifetime.token(), slot, onReply = std::move(onReply)](
                                               const ResultPtr& result, const QVariant& response) {
        // Only the reply of the kept operation drops it: the late -9999 of a
        // request replaced by a new start leaves the new one kept.
        if (alive && m_currentOperation && m_currentOperation == slot->lock())
            m_currentOperation = nullptr;
        // Runs even when the task is gone, so onReply must not rely on it.
        if (onReply) onReply(result, response);
    });
    *slot = operation;
    if (operation) setCurrentOperation(operation);
}

TaskBase::Reply TaskBase::decodingWhenCodeAndFlagZero(Completion completion, Decode decode) {
    return [completion = std::move(completion), decode = std::move(decode)](const ResultPtr& result,
                                                                             const QVariant& response) {
        QVariant data;
        // decode is called without a test, so it must not be empty.
        if (codeAndFlagZero(result) && kit::isMap(response)) data = decode(response.toMap());
        if (completion) completion(result, data);
    };
}

} // namespace net
