#pragma once
// Requests about the hospital. Only the address of the hospital's article
// page is here so far.

#include "net/TaskBase.h"

class HospitalTask : public net::TaskBase {
public:
    static QString articlePath() { return QStringLiteral("/common/hospitalarticle/geturl.json"); }
    // The reply dictionary (the page address under "url") when code and
    // flag read 0.
    void articleTaskWithParams(const QVariantMap& params, Completion completion);
};
