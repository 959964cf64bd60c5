/*
 * Takes a picture's address and name from one reply item.
 */
#include "DeptPic.h"

void DeptPic::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "pictureUrl", pictureUrl);
    net::copyPresent(dict, "pictureName", pictureName);
}
