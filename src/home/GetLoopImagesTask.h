#pragma once
// The banners of the campus in the second client's "hospital" header
// ("/hospital/hospitalarticle/getbanner.json"). The task keeps its request:
// starting it again cancels the one still running. Data: a list of wrapped
// LoopImage when code and flag are 0 and the reply is a dictionary.

#include "net/TaskBase.h"

namespace home {

class GetLoopImagesTask : public net::TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace home
