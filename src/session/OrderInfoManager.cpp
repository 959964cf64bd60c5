/*
 * Holds the booking choices in one shared object and turns them into request dictionaries. The
 * three builders are const and differ in how strict they are: the order builder may answer a
 * message instead of parameters, while the other two leave out what is missing. They share helpers
 * for the plain selections and, in two of them, for the extra entries. Screens write the public
 * fields directly, so a builder sees whatever is set at the moment it is called.
 */
#include "OrderInfoManager.h"

#include "net/DataTools.h"
#include "util/StrUtils.h"

#include "kit/foundation/AppState.h"

#include <mutex>

namespace session {

using util::StrUtils;

namespace {

// The null test: absent and null fail, an empty text passes.
bool present(const QVariant& v) { return !net::DataTools::isEmpty(v); }

// An absent or null value leaves the key out altogether, whereas an empty text is still sent.
void putIfPresent(QVariantMap& params, const char* key, const QVariant& value) {
    if (present(value)) params.insert(QLatin1String(key), value);
}

// The entry's memo as the missing-entry messages put it in their "%@"
// place: a memo the reply did not give reads "(null)", as the message
// format writes a missing object, so the message never ends in nothing.
QString memoText(const QVariant& memo) {
    return present(memo) ? kit::stringValue(memo) : QStringLiteral("(null)");
}

// Each extra entry travels as one name and value pair; the caller makes sure the value is not
// empty.
QVariantMap item(const QVariant& name, const QVariant& value) {
    return QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}};
}

} // namespace

OrderInfoManager* OrderInfoManager::shareManager() {
    static OrderInfoManager* manager = nullptr;
    static std::once_flag once;
    // The manager is made once even if threads race here, and is never deleted, so its address
    // stays valid.
    std::call_once(once, [] {
        manager = new OrderInfoManager();
        kit::registerStateReset(kit::StateLayer::Session, "booking selection", &OrderInfoManager::resetShared);
    });
    return manager;
}

void OrderInfoManager::resetShared() {
    // In place: screens keep the manager's address for the whole run.
    *shareManager() = OrderInfoManager();
}

// `selectedHospitalId` is deliberately absent from this list; a new per-order field has to be
// added here or it carries over into the next order.
void OrderInfoManager::clear() {
    orderType = 0;
    orderPayType = OrderPayModeAtHospital;
    payType = QVariant();
    selectedDeparment.reset();
    selectedDoctor.reset();
    selectedSchedule.reset();
    selectedRequiredConfig.reset();
    selectedContact.reset();
    selectedTimeSection.reset();
    selectedPayChannel.reset();
    selectedPayOption = QVariant();
}

void OrderInfoManager::putSelections(QVariantMap& params) const {
    // A selection not made yet gives an invalid QVariant, which putIfPresent drops, so these
    // builders work at any stage of the flow.
    putIfPresent(params, "hospDeptId", selectedDeparment ? selectedDeparment->ID : QVariant());
    putIfPresent(params, "expertId", selectedDoctor ? selectedDoctor->ID : QVariant());
    putIfPresent(params, "backupMobile", selectedContact ? selectedContact->mobile : QVariant());
    putIfPresent(params, "shiftCaseId", selectedSchedule ? selectedSchedule->ID : QVariant());
    putIfPresent(params, "timeSectionId", selectedTimeSection ? selectedTimeSection->ID : QVariant());
    putIfPresent(params, "timeSection", selectedTimeSection ? selectedTimeSection->section : QVariant());
    putIfPresent(params, "visitType",
                 selectedRequiredConfig ? selectedRequiredConfig->visitTypeId : QVariant());
}

// `message` may be null only when `check` is false, as it is written without a test. An empty
// result can mean nothing was filled in or that the check failed, so a checking caller must look
// at `message` to tell them apart.
QVariantList OrderInfoManager::requiredDatas(bool check, bool nameByCtrlId, QString* message) const {
    QVariantList list;
    if (!selectedRequiredConfig || !selectedRequiredConfig->requireEntrys) return list;
    for (const RequiredEntryPtr& entry : *selectedRequiredConfig->requireEntrys) {
        if (!entry) continue;
        if (entry->type == RequiredEntryTypeChoice) {
            bool added = false;
            if (entry->nameValues) {
                // Every selected option adds its own item: two chosen options of entry "a" give
                // two items, both named "a".
                for (const CtrlNameValuePtr& option : *entry->nameValues) {
                    if (option && option->selected && !StrUtils::isEmpty(entry->name)
                        && !StrUtils::isEmpty(option->value)) {
                        list.append(item(entry->name, option->value));
                        added = true;
                    }
                }
            }
            // Selected options with an empty value do not count as an answer, so a required entry
            // holding only those still gives the message.
            if (!added && entry->require && check) {
                *message = QStringLiteral("请选择%1").arg(memoText(entry->memo));
                // Items gathered so far are dropped, so no partial list goes out with a message.
                return {};
            }
        } else if (entry->type == RequiredEntryTypeInput) {
            const CtrlNameValuePtr& given = entry->selectedNameValue;
            if (given && !StrUtils::isEmpty(given->ctrlId) && !StrUtils::isEmpty(given->value)) {
                // The two names differ when an option of entry "b" filled in entry "a": `ctrlId`
                // is then "b", so the pay-type query names the item "b" and the order names it
                // "a".
                list.append(item(nameByCtrlId ? given->ctrlId : entry->name, given->value));
            } else if (entry->require && check) {
                *message = QStringLiteral("请填写%1").arg(memoText(entry->memo));
                return {};
            }
        }
    }
    return list;
}

QVariant OrderInfoManager::getOrderParams() const {
    QVariantMap params;
    // Inserted without a test, because 0 (pay at hospital) is a real choice and must be sent.
    params.insert(QStringLiteral("payType"), orderPayType);
    putIfPresent(params, "hospitalId", selectedHospitalId);
    putSelections(params);
    // The patient is checked before the extra entries, so this text comes first when both are
    // missing.
    if (!selectedContact) return QStringLiteral("请选择就诊人");
    putIfPresent(params, "patientId", selectedContact->ID);
    if (selectedRequiredConfig) {
        QString message;
        const QVariantList datas = requiredDatas(true, false, &message);
        // Null, not empty, is the sign that no required entry was missed.
        if (!message.isNull()) return message;
        if (!datas.isEmpty()) params.insert(QStringLiteral("requiredDatas"), datas);
    }
    return params;
}

QVariantMap OrderInfoManager::getOrderPayTypeParams() const {
    QVariantMap params;
    putIfPresent(params, "visitType",
                 selectedRequiredConfig ? selectedRequiredConfig->visitTypeId : QVariant());
    if (selectedRequiredConfig) {
        // With no check, unanswered entries are skipped and the null message pointer is never
        // touched.
        const QVariantList datas = requiredDatas(false, true, nullptr);
        if (!datas.isEmpty()) params.insert(QStringLiteral("requiredDatas"), datas);
    }
    return params;
}

QVariantMap OrderInfoManager::getOrderParamsNoRequire() const {
    QVariantMap params;
    // The chosen channel's id wins over `payType`; with neither, the key is left out. This
    // "payType" is not the pay mode that getOrderParams sends under the same key.
    if (selectedPayChannel && present(selectedPayChannel->ID))
        params.insert(QStringLiteral("payType"), selectedPayChannel->ID);
    else if (present(payType))
        params.insert(QStringLiteral("payType"), payType);
    putSelections(params);
    if (selectedContact) {
        // Here the patient goes as a nested dictionary with an "id", unlike the flat id in
        // getOrderParams.
        QVariantMap patient;
        putIfPresent(patient, "id", selectedContact->ID);
        params.insert(QStringLiteral("patientId"), patient);
    }
    return params;
}

} // namespace session
