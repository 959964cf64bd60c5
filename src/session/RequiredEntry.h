#pragma once
// One extra order-form entry of a visit type.

#include "CtrlNameValue.h"

#include <QList>
#include <optional>

namespace session {

// 0: a value the patient types; 2: a choice among `nameValues`. Other types
// are kept but handled by nothing.
enum RequiredEntryType { RequiredEntryTypeInput = 0, RequiredEntryTypeChoice = 2 };

class RequiredEntry : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant name;          // "name": the key the entry's value is sent under
    QVariant memo;          // "memo": the label, also in the missing-entry texts
    int type = 0;           // RequiredEntryType
    bool require = false;   // a value must be given
    QVariant validator;     // "validator": a pattern a typed value must match
    // "nameValues": the options; nullopt when the reply held no list.
    std::optional<QList<CtrlNameValuePtr>> nameValues;
    // The value given for the entry, set by the confirm screens.
    CtrlNameValuePtr selectedNameValue;
};

using RequiredEntryPtr = std::shared_ptr<RequiredEntry>;

} // namespace session
