#pragma once
// The visit details of an order being composed (first visit, reason,
// confirmation, time section, visit type, escort). The booking screens fill
// it; elsewhere it is only held.

#include "kit/foundation/Value.h"

#include <memory>

namespace booking {

class TreatInfo : public kit::Object {
public:
    TreatInfo() = default;
};

using TreatInfoPtr = std::shared_ptr<TreatInfo>;

} // namespace booking
