#include "DeptPic.h"

#include "net/DataTools.h"

void DeptPic::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    if (!net::DataTools::isEmpty(dict.value(QStringLiteral("pictureUrl")))) pictureUrl = dict.value(QStringLiteral("pictureUrl"));
    if (!net::DataTools::isEmpty(dict.value(QStringLiteral("pictureName")))) pictureName = dict.value(QStringLiteral("pictureName"));
}
