#include "DeptPic.h"

#include "net/ReplyFields.h"

void DeptPic::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::fields::take(dict, "pictureUrl", pictureUrl);
    net::fields::take(dict, "pictureName", pictureName);
}
