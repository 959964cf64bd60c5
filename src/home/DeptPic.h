/*
 * Holds a picture's address and name as variants; DeptPicTask creates one for each list item.
 */
#pragma once
// One picture of a department.

#include "net/ModelBase.h"

#include <QVariant>
#include <memory>

class DeptPic : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant pictureUrl;
    QVariant pictureName;
};

using DeptPicPtr = std::shared_ptr<DeptPic>;
