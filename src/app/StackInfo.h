#pragma once
// One entry of the stack list: a navigation stack's id, kind, root page and
// tab item.

#include "kit/foundation/Value.h"

#include <QString>
#include <QVariantMap>
#include <memory>

namespace app {

// Kinds of stack: the tab stacks of the hidden tab bar and the modal stacks
// presented over them. Any other value names a stack that is never
// switched to.
enum StackType { StackTypeNone = 0, StackTypeTab = 1, StackTypeModal = 2 };

class StackInfo : public kit::Object {
public:
    // Reads an entry of "NavigationConfigs.plist" ("ID", "TABNAME", "TYPE",
    // "ROOTID", "TABIMAGE", "TABIMAGEPRESSED"); "TYPE" may be a number or a
    // numeric text.
    static std::shared_ptr<StackInfo> fromDict(const QVariantMap& dict);

    QString ID;
    QString tabName;
    int type = StackTypeNone;
    QString rootID;
    QString tabImageName;
    QString tabImageNamePressed;
};

using StackInfoPtr = std::shared_ptr<StackInfo>;

} // namespace app
