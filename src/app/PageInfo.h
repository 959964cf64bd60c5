#pragma once
// One entry of the page list: a page id, the screen class that shows it,
// the stack it lives in and its hides-bottom-bar flag.

#include "kit/foundation/Value.h"

#include <QString>
#include <QVariantMap>
#include <memory>

namespace app {

class PageInfo : public kit::Object {
public:
    // Reads an entry of "PageConfigs.plist" ("ID", "CLASS", "STACKID",
    // "HIDESBOTTOMBAR"); missing keys leave their field empty.
    static std::shared_ptr<PageInfo> fromDict(const QVariantMap& dict);

    QString ID;
    QString className;
    QString stackId;
    bool hidesBottomBar = false;
};

using PageInfoPtr = std::shared_ptr<PageInfo>;

} // namespace app
