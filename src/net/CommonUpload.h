#pragma once
// One stored file of an upload reply.

#include "ModelBase.h"

#include <QString>

namespace net {

class CommonUpload : public ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QString uuid;
    QString filePath;
    QString fileHostUrl;   // where the stored file is served
    QString aimFileName;
    QString oriFileName;
    qint64 fileSize = 0;
    QString fileExt;
};

} // namespace net
