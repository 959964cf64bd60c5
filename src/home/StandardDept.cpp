/*
 * Fills a department group from a reply dictionary and gives its wrapped children back as a typed
 * list.
 */
#include "StandardDept.h"

void StandardDept::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "name", deptName);
    net::copyPresent(dict, "childs", childs, net::modelList<session::Department>);
}

QList<session::DepartmentPtr> StandardDept::departments() const {
    return net::modelsOf<session::Department>(childs);
}
