#pragma once
// The app's version record from the back-end.

#include "ModelBase.h"

#include <QString>

namespace net {

class VersionInfo : public ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QString downUrl;        // address the download button opens
    QString versionCode;
    QString versionName;    // newest published version
    QString desc;           // what the newest version brings
    QString lowestVersion;  // lowest version still allowed
};

} // namespace net
