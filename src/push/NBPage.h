/*
 * Holds a page number and size, by default 1 and 20.
 */
#pragma once
// A page request.

#include <QVariantMap>

class NBPage {
public:
    quint64 pageNo = 1;
    quint64 pageSize = 20;

    QVariantMap dictPage() const {
        return {{QStringLiteral("pageNo"), pageNo}, {QStringLiteral("pageSize"), pageSize}};
    }
};
