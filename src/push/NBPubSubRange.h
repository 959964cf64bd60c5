#pragma once
// A publish-subscribe node's range of offline messages.

#include "NBRange.h"

class NBPubSubRange : public NBRange {
public:
    quint64 recordId = 0;
    quint64 pid = 0;
    quint64 ruid = 0;

protected:
    bool setValueForKey(const QString& key, const QVariant& value) override;
};
