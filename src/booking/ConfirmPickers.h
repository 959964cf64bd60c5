#pragma once
// The five pickers of the confirm screens, each a list of what its opener
// handed over, by reference (the very records of the order configuration):
//
//   S10042 TimeSectionViewController        "curTimeSections"    → selectedTimeSection
//   S10043 FirstReturnVisitViewController   "curRequiredConfigs" → selectedRequiredConfig
//   S10044 NameValueSingleSelectViewController "curRequiredEntry" → the entry's one chosen option
//   S10057 PayOptionViewController          "items" (texts)      → selectedPayOption
//   S10049 PayChannelViewController         "curPayChannels"     → selectedPayChannel
//
// A picker opened without its parameter shows the list of its last visit.

#include "models/PayChannel.h"
#include "PickerViewController.h"
#include "models/TimeSection.h"

#include "session/RequireConfig.h"

namespace booking {

class TimeSectionViewController : public PickerViewController {
    Q_OBJECT
public:
    TimeSectionViewController();
    const QList<TimeSectionPtr>& items() const { return m_items; }

protected:
    bool takeParameter(const QVariant& value) override;
    int itemCount() const override { return int(m_items.size()); }
    QString itemText(int row) const override;
    void store(int row) override;

private:
    QList<TimeSectionPtr> m_items;
};

class FirstReturnVisitViewController : public PickerViewController {
    Q_OBJECT
public:
    FirstReturnVisitViewController();
    const QList<session::RequireConfigPtr>& items() const { return m_items; }

protected:
    bool takeParameter(const QVariant& value) override;
    int itemCount() const override { return int(m_items.size()); }
    QString itemText(int row) const override;
    void store(int row) override;

private:
    QList<session::RequireConfigPtr> m_items;
};

class NameValueSingleSelectViewController : public PickerViewController {
    Q_OBJECT
public:
    NameValueSingleSelectViewController();
    session::RequiredEntryPtr entry() const { return m_entry; }

protected:
    bool takeParameter(const QVariant& value) override;
    int itemCount() const override;
    QString itemText(int row) const override;
    void store(int row) override;

private:
    session::RequiredEntryPtr m_entry;
};

class PayOptionViewController : public PickerViewController {
    Q_OBJECT
public:
    PayOptionViewController();
    const QStringList& items() const { return m_items; }

protected:
    bool takeParameter(const QVariant& value) override;
    int itemCount() const override { return int(m_items.size()); }
    QString itemText(int row) const override { return m_items.at(row); }
    void store(int row) override;
    int markedRow() const override;

private:
    QStringList m_items;
};

class PayChannelViewController : public PickerViewController {
    Q_OBJECT
public:
    PayChannelViewController();
    const QList<PayChannelPtr>& items() const { return m_items; }

protected:
    bool takeParameter(const QVariant& value) override;
    int itemCount() const override { return int(m_items.size()); }
    QString itemText(int row) const override;
    void store(int row) override;

private:
    QList<PayChannelPtr> m_items;
};

} // namespace booking
