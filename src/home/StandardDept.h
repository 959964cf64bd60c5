#pragma once
// A group of departments (a standard department with the hospital's
// departments under it), as the department lists show them.

#include "session/Department.h"

#include "net/ModelBase.h"

#include <QList>
#include <QVariant>
#include <memory>

class StandardDept : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant deptName;   // "name": the group's title
    // Wrapped session::Department records from the dictionaries of "childs"
    // (other elements skipped); invalid when "childs" holds no array.
    QVariant childs;

    QList<session::DepartmentPtr> departments() const;
};

using StandardDeptPtr = std::shared_ptr<StandardDept>;
