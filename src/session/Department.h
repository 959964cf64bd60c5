#pragma once
// A department as the booking flow carries it. Replies name its fields
// "deptId"/"deptName" or "id"/"name"; screens also fill one by hand.

#include "kit/foundation/Value.h"
#include "net/ModelBase.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace session {

class Department : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant ID;     // "deptId", else "id" (the first that is a non-empty value)
    QVariant name;   // "deptName", else "name"

    // A department a screen can lead to: it has an id and a name.
    static bool isUsable(const std::shared_ptr<Department>& dept) {
        return dept && !kit::stringValue(dept->ID).isEmpty() && !kit::stringValue(dept->name).isEmpty();
    }
};

using DepartmentPtr = std::shared_ptr<Department>;

} // namespace session
