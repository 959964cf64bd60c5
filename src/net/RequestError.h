#pragma once
// The error object a failed or cancelled request hands to its completion
// beside the locally made envelope.

#include "kit/foundation/Value.h"
#include "kit/net/HttpResult.h"

namespace net {

class RequestError : public kit::Object {
public:
    explicit RequestError(kit::HttpResult result) : m_result(std::move(result)) {}
    const kit::HttpResult& result() const { return m_result; }
    bool isCancelled() const { return m_result.isCancelled(); }
    QString description() const { return m_result.errorMessage; }

private:
    kit::HttpResult m_result;
};

} // namespace net
