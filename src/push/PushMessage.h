#pragma once
// One stored surgery notice.

#include "kit/foundation/Coding.h"

#include <QString>
#include <QVariantMap>

namespace kit { class KeyedUnarchiver; }

class PushMessage : public kit::Coding {
public:
    static constexpr auto kClassName = "PushMessage";

    PushMessage() = default;
    // Title, text and time from the notice's context, each only when it is
    // not empty; the message starts unread.
    explicit PushMessage(const QVariantMap& dic);
    explicit PushMessage(const kit::KeyedUnarchiver& in);
    static void registerArchiveClass();

    QString className() const override { return QString::fromLatin1(kClassName); }
    void encode(kit::KeyedArchiver& out) const override;
    QByteArray archivedData() const;

    // The day of the notice, "yyyy-MM-dd" in the device's zone; empty when
    // the time is shorter than 2 characters.
    QString getRightTimeStr() const;

    QString title;
    QString message;
    QString time;   // epoch milliseconds, decimal text
    bool isRead = false;
};
