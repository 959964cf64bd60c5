#pragma once
// One node of the self-test questionnaire: a yes/no question, or the last
// node with the advice and the recommended departments.

#include "net/ModelBase.h"
#include "session/Department.h"

#include <QList>
#include <QVariant>

namespace triage {

class Diagnose : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant uuid;      // "diagnoseUuid": sent back with the answer to this node
    QVariant content;   // "diagnoseContent": the question, or the advice
    QVariant level;     // "level": the question's number (text or number)
    bool isEnd = false; // "isEnd" read as a truth value; absent or null: NO
    // "deptInfoItemList": a list of wrapped session::Department, elements
    // that are not objects skipped; invalid when the key holds no array.
    QVariant items;

    QList<session::DepartmentPtr> departments() const;

    // The node a reply holds under "diagnoseItem" (wrapped), or an invalid
    // QVariant when the key is absent, null or holds no object.
    static QVariant fromReplyItem(const QVariantMap& reply);
};

using DiagnosePtr = std::shared_ptr<Diagnose>;

} // namespace triage
