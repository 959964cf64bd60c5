#pragma once
// One publish-subscribe message.

#include "NBResponse.h"

#include <QVariantMap>

class NBPubSubMessage : public NBResponse {
public:
    quint64 recordId = 0;
    quint64 suid = 0;
    QString type;
    QString content;
    quint64 ts = 0;

    // The body of a publish: "ts" as decimal text when not 0, "content" when set.
    QVariantMap NBPubSubMessageBody() const;

protected:
    bool setValueForKey(const QString& key, const QVariant& value) override;
};
