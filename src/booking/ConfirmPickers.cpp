/*
 * Feeds the confirm screens' pickers and stores what is chosen. takeParameter keeps the opener's
 * list, itemText shows one row of it, and store puts the chosen record into the shared
 * OrderInfoManager or, for a required entry, flags the option inside the record itself. Because
 * records travel as shared pointers, the opener sees the choice without a result being handed
 * back. Rows index the kept list directly, so they must stay below itemCount.
 */
#include "ConfirmPickers.h"

#include "session/OrderInfoManager.h"

#include "kit/foundation/Value.h"

namespace booking {

using session::OrderInfoManager;

namespace {

// The records of a list parameter, in order (other elements skipped);
// false when the value is no list.
template <class T>
bool recordsOf(const QVariant& value, QList<std::shared_ptr<T>>* out) {
    // Returning before the clear leaves the previous list in place when the value is no list; an
    // empty list does empty it.
    if (!kit::isList(value)) return false;
    out->clear();
    for (const QVariant& element : value.toList())
        if (auto record = kit::unwrap<T>(element)) out->append(record);
    return true;
}

OrderInfoManager& pickerSelection() { return *OrderInfoManager::shareManager(); }

} // namespace

TimeSectionViewController::TimeSectionViewController()
    : PickerViewController(QStringLiteral("时间段"), QStringLiteral("curTimeSections"), QStringLiteral("visitCell")) {}

bool TimeSectionViewController::takeParameter(const QVariant& value) { return recordsOf(value, &m_items); }

QString TimeSectionViewController::itemText(int row) const { return kit::stringValue(m_items.at(row)->section); }

void TimeSectionViewController::store(int row) { pickerSelection().selectedTimeSection = m_items.at(row); }

FirstReturnVisitViewController::FirstReturnVisitViewController()
    : PickerViewController(QStringLiteral("初/复诊"), QStringLiteral("curRequiredConfigs"), QStringLiteral("visitCell")) {}

bool FirstReturnVisitViewController::takeParameter(const QVariant& value) { return recordsOf(value, &m_items); }

QString FirstReturnVisitViewController::itemText(int row) const {
    return kit::stringValue(m_items.at(row)->visitTypeName);
}

void FirstReturnVisitViewController::store(int row) { pickerSelection().selectedRequiredConfig = m_items.at(row); }

// No title yet: it depends on the entry, and takeParameter sets it from the entry's memo.
NameValueSingleSelectViewController::NameValueSingleSelectViewController()
    : PickerViewController(QString(), QStringLiteral("curRequiredEntry"), QStringLiteral("nameValue")) {}

bool NameValueSingleSelectViewController::takeParameter(const QVariant& value) {
    const auto entry = kit::unwrap<session::RequiredEntry>(value);
    if (!entry) return false;
    m_entry = entry;
    setTitle(kit::stringValue(entry->memo));
    return true;
}

int NameValueSingleSelectViewController::itemCount() const {
    return m_entry && m_entry->nameValues ? int(m_entry->nameValues->size()) : 0;
}

QString NameValueSingleSelectViewController::itemText(int row) const {
    const auto& option = m_entry->nameValues->at(row);
    // A null option keeps its row with an empty text, so row numbers stay equal to positions in
    // nameValues, which store relies on.
    return option ? kit::stringValue(option->name) : QString();
}

void NameValueSingleSelectViewController::store(int row) {
    // Exactly one option chosen.
    const QList<session::CtrlNameValuePtr>& options = *m_entry->nameValues;
    // Clearing the others is as needed as setting the one, since the confirm row shows the first
    // selected option it meets. With three options and row 1 the flags become false, true, false.
    for (int i = 0; i < options.size(); ++i)
        if (options[i]) options[i]->selected = i == row;
}

PayOptionViewController::PayOptionViewController()
    : PickerViewController(QStringLiteral("选择支付方式"), QStringLiteral("items"), QStringLiteral("payOptions")) {}

bool PayOptionViewController::takeParameter(const QVariant& value) {
    if (!kit::isList(value)) return false;
    m_items.clear();
    // Each element becomes a row, whereas recordsOf skips elements that hold no record.
    for (const QVariant& element : value.toList()) m_items.append(kit::stringValue(element));
    return true;
}

void PayOptionViewController::store(int row) { pickerSelection().selectedPayOption = m_items.at(row); }

int PayOptionViewController::markedRow() const {
    // The choice is kept as text, so the row is found by comparison: -1 when this list lacks it,
    // the first match when a text occurs twice.
    return int(m_items.indexOf(kit::stringValue(pickerSelection().selectedPayOption)));
}

PayChannelViewController::PayChannelViewController()
    : PickerViewController(QStringLiteral("支付方式"), QStringLiteral("curPayChannels"), QStringLiteral("payChannelCell")) {}

bool PayChannelViewController::takeParameter(const QVariant& value) { return recordsOf(value, &m_items); }

QString PayChannelViewController::itemText(int row) const { return kit::stringValue(m_items.at(row)->name); }

void PayChannelViewController::store(int row) { pickerSelection().selectedPayChannel = m_items.at(row); }

} // namespace booking
