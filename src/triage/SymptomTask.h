#pragma once
// The symptoms of a body part for a sex: {"partId", "gender"} in, the list
// of Symptom from "items" out when code and flag read 0. Keeps no operation.

#include "net/TaskBase.h"

namespace triage {

class SymptomTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/triage/symptomlist.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace triage
