#include "StandardDept.h"

#include "net/DataTools.h"

void StandardDept::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    const QVariant name = dict.value(QStringLiteral("name"));
    if (!net::DataTools::isEmpty(name)) deptName = name;
    childs = net::DataTools::extractList<session::Department>(dict, QStringLiteral("childs"));
}

QList<session::DepartmentPtr> StandardDept::departments() const {
    return net::DataTools::models<session::Department>(childs);
}
