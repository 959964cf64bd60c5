/*
 * Lets a caller cancel a queued request, through the session's core while that exists and on its
 * own afterwards.
 */
#include "HttpOperation.h"

#include "HttpSessionCore.h"

#include "kit/foundation/Clock.h"

namespace kit {

HttpOperation::HttpOperation(HttpRequest request, Completion completion,
                             std::weak_ptr<HttpSessionCore> core)
    : m_request(std::move(request)), m_completion(std::move(completion)), m_core(std::move(core)) {}

HttpOperation::~HttpOperation() {
    // The timer would otherwise stay scheduled after the operation is gone.
    if (m_timeoutWork) Scheduler::instance().cancel(m_timeoutWork);
}

void HttpOperation::cancel() {
    if (m_state == State::Finished) return;
    if (auto core = m_core.lock()) {
        core->cancel(shared_from_this());
        return;
    }
    // The session is gone; nothing is running for us any more.
    m_state = State::Finished;
    // Finished is already set, so a second cancel() returns at the top and the completion cannot
    // be posted twice.
    m_cancelled = true;
    if (auto completion = std::move(m_completion)) {
        HttpResult result;
        result.url = m_request.url;
        result.error = HttpResult::Error::Cancelled;
        result.errorMessage = QStringLiteral("cancelled");
        kit::async([completion, result] { completion(result); });
    }
}

} // namespace kit
