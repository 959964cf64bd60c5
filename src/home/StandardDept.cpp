#include "StandardDept.h"

#include "net/ReplyFields.h"

void StandardDept::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::fields::take(dict, "name", deptName);
    childs = net::DataTools::extractList<session::Department>(dict, QStringLiteral("childs"));
}

QList<session::DepartmentPtr> StandardDept::departments() const {
    return net::DataTools::models<session::Department>(childs);
}
