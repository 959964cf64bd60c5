#pragma once
// One page of a paged reply, and the pages seen so far once appended.

#include "ModelBase.h"

#include <QVariantList>

namespace net {

class List : public ModelBase {
public:
    // Paging numbers from their keys, items of `itemClass` from `key`.
    void initWithDict(const QVariantMap& dict, const ModelFactory& itemClass, const QString& key);
    static std::shared_ptr<List> make(const QVariantMap& dict, const ModelFactory& itemClass,
                                      const QString& key = QStringLiteral("items"));

    // Adds a following page; an empty page changes nothing.
    void appendList(const List& next);

    int pageNo = 0;
    int pageSize = 0;
    int pageCount = 0;
    int recordCount = 0;
    // Wrapped models; invalid when the reply held no list.
    QVariant items;
};

} // namespace net
