#pragma once
// One push of the push server (the body of a 6001 frame).

#include "NBResponse.h"

class NBPush : public NBResponse {
public:
    QString module;
    QString media;
    quint64 ts = 0;
    QVariant date;   // epoch milliseconds, as a number
    // The user id of the push login the notice came through (set by the
    // client, not read from the frame): whose notice it is.
    QVariant loginUserId;

    // The content; a text is read as JSON on every read (invalid when it
    // does not parse).
    QVariant context() const { return parsedIfText(m_context); }
    void setContext(const QVariant& value) { m_context = value; }

protected:
    bool setValueForKey(const QString& key, const QVariant& value) override;

private:
    QVariant m_context;
};
