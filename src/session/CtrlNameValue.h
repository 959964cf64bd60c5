#pragma once
// One option of an extra order-form entry, or the value given for an entry.
//
// As an entry's selectedNameValue, `ctrlId` names the entry through which the
// value was given: the entry itself for a typed value, or the choosing entry
// when an option with a `refEntry` filled it in (then `name` is the option's
// text and `value` its `refValue`).

#include "kit/foundation/Value.h"
#include "net/ModelBase.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace session {

class CtrlNameValue : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant name;           // "name": the option's text
    QVariant value;          // "value": what is sent for the option
    QVariant refEnrtyName;   // "ref": name of the entry this option fills in
    QVariant refValue;       // "refValue": the value that entry receives
    bool selected = false;   // chosen by the patient
    kit::ObjectPtr refEntry; // the RequiredEntry named by refEnrtyName, once linked
    QVariant ctrlId;         // the entry the value was given through
};

using CtrlNameValuePtr = std::shared_ptr<CtrlNameValue>;

} // namespace session
