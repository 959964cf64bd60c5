#pragma once
// The address of one of the back-end's web pages by its abbreviation
// ("abbr"): the reply itself when code and flag read 0.

#include "net/TaskBase.h"

namespace home {

class GetH5ListTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/common/route.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace home
