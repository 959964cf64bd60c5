#pragma once
// The body parts of the body map: an empty body in, the list of BodyPart
// from "items" out when code and flag read 0. Keeps no operation.

#include "net/TaskBase.h"

namespace triage {

class BodyPartTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/triage/bodylist.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace triage
