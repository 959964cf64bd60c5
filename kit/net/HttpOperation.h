#pragma once
// One queued request of an HttpSession. Shared: the session's queue and the
// caller both hold it; either may cancel it.

#include "HttpRequest.h"
#include "HttpResult.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

class QNetworkReply;

namespace kit {

class HttpSessionCore;

class HttpOperation : public std::enable_shared_from_this<HttpOperation> {
public:
    enum class State { Waiting, Running, Finished };
    using Completion = std::function<void(const HttpResult&)>;

    ~HttpOperation();

    // Cancels the request when it has not finished: its completion then runs
    // once, on a later main-queue turn, with Error::Cancelled. Main thread.
    void cancel();

    State state() const { return m_state; }
    bool isFinished() const { return m_state == State::Finished; }
    bool isCancelled() const { return m_cancelled; }
    const HttpRequest& request() const { return m_request; }
    // Whom the request was made for, as the caller names it (nullptr:
    // nobody); HttpSession::cancelLastOperationOf() picks by it.
    const void* owner() const { return m_owner; }
    void setOwner(const void* owner) { m_owner = owner; }

private:
    friend class HttpSessionCore;
    HttpOperation(HttpRequest request, Completion completion, std::weak_ptr<HttpSessionCore> core);

    HttpRequest m_request;
    Completion m_completion;
    std::weak_ptr<HttpSessionCore> m_core;
    State m_state = State::Waiting;
    bool m_cancelled = false;
    const void* m_owner = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::uint64_t m_timeoutWork = 0;
    double m_timeout = 60;
    bool m_withSystemTrust = false;   // see HttpSessionCore::onReplyFinished
    bool m_answerBegun = false;       // the reply's status and headers came
};

using HttpOperationPtr = std::shared_ptr<HttpOperation>;

} // namespace kit
