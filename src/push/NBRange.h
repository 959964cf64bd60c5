#pragma once
// A range of offline items.

#include "NBResponse.h"

class NBRange : public NBResponse {
public:
    QVariant startId;   // numbers, as received
    QVariant endId;
    quint64 count = 0;

protected:
    bool setValueForKey(const QString& key, const QVariant& value) override;
};
