#pragma once
// Requests of the hospital itself on the main client: its detail record for
// the campus in the "hospital" header, and the address of one of its
// article pages ({"type": 0}: the news page). Data: the reply dictionary when
// code and flag are 0.

#include "net/TaskBase.h"

namespace home {

class HospitalTask : public net::TaskBase {
public:
    void hospitalTaskWithParams(const QVariantMap& params, Completion completion);
    void articleTaskWithParams(const QVariantMap& params, Completion completion);
    void startTaskWithParams(const QVariantMap& params, Completion completion) override {
        hospitalTaskWithParams(params, std::move(completion));
    }

private:
    void post(const QString& path, const QVariantMap& params, Completion completion);
};

} // namespace home
