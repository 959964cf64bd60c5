#pragma once
// The questionnaire's first node for a symptom ({"symptomUuid"} in, one
// Diagnose from "diagnoseItem" out), and the address of the self-test web
// page (an empty body in, the whole reply object out; the caller reads its
// "url"). Data only when code and flag read 0. Keeps no operation.

#include "net/TaskBase.h"

namespace triage {

class DiagnoseTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/triage/diagnose.json"); }
    static QString surveyPath() { return QStringLiteral("/questionnaire/survey.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
    void surveyTaskWithParams(const QVariantMap& params, Completion completion);
};

} // namespace triage
