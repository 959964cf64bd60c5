#pragma once
// One navigable row of a confirm screen: its title while nothing is chosen,
// and the picker page it opens with that page's parameters.

#include "kit/foundation/Value.h"

#include <QString>
#include <QVariantMap>
#include <memory>

namespace booking {

enum ConfirmType {
    ConfirmTypeTimeSection = 0,   // S10042
    ConfirmTypeContact = 1,       // S30013
    ConfirmTypeVisitType = 2,     // S10043
    ConfirmTypePayChannel = 3,    // S10049, same-day confirm only
    ConfirmTypePayOption = 4,     // S10057, appointment confirm only
};

class ConfirmInfo : public kit::Object {
public:
    QString cellTitle;
    QString pageId;
    QVariantMap pageParams;
    qint32 confirmType = 0;   // ConfirmType
};

using ConfirmInfoPtr = std::shared_ptr<ConfirmInfo>;

} // namespace booking
