#pragma once
// One item of an offline page; type 6001 holds a push in `json`.

#include "NBResponse.h"

class NBSystemOfflineMessage : public NBResponse {
public:
    static constexpr qint64 kPushType = 6001;

    qint64 type = 0;
    QVariant ts;        // as delivered
    QVariant ssource;   // as delivered

    // The message; a text is read as JSON on every read.
    QVariant json() const { return parsedIfText(m_json); }
    void setJson(const QVariant& value) { m_json = value; }

protected:
    bool setValueForKey(const QString& key, const QVariant& value) override;

private:
    QVariant m_json;
};
