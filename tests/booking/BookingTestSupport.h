#pragma once
// What the booking suites share: waiting for a task's completion, the order
// SMS code the sandbox sent, and reading orders and sessions back from the
// sandbox.

#include "ScreenTest.h"

#include "net/TaskBase.h"

#include "kit/testing/Testing.h"

#include <QUrlQuery>
#include <functional>
#include <memory>

namespace booktest {

struct Answer {
    bool called = false;
    net::ResultPtr result;
    QVariant data;
};

// Runs `start` with a completion and waits for it.
inline Answer run(const std::function<void(net::TaskBase::Completion)>& start) {
    auto answer = std::make_shared<Answer>();
    start([answer](const net::ResultPtr& r, const QVariant& d) {
        answer->called = true;
        answer->result = r;
        answer->data = d;
    });
    kit::test::waitUntil([&] { return answer->called; }, 15000);
    return *answer;
}

// The last order SMS code sent for a patient and "<hospitalId>_<shiftCaseId>";
// empty when none.
inline QString orderCode(const sandbox::SandboxProcess& backend, const QString& patientId, const QString& extend) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mobile"), QStringLiteral("patient:") + patientId);
    query.addQueryItem(QStringLiteral("type"), extend);
    const auto reply = backend.control("GET", QStringLiteral("/ctl/sms?") + query.toString(QUrl::FullyEncoded));
    return reply.ok() ? reply.json.toMap().value(QStringLiteral("code")).toString() : QString();
}

} // namespace booktest
