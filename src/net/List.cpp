/*
 * Fills a page from a reply and joins later pages to it, so one object holds the growing list with
 * the paging numbers of the page added last.
 */
#include "List.h"

#include "DataTools.h"

namespace net {

void List::initWithDict(const QVariantMap& dict, const ModelFactory& itemClass, const QString& key) {
    ModelBase::initWithDict(dict);
    auto number = [&](const char* k, int& out) {
        if (!DataTools::isEmpty(dict.value(k))) out = kit::intValue(dict.value(k));
    };
    number("pageNo", pageNo);
    number("pageSize", pageSize);
    number("pageCount", pageCount);
    number("recordCount", recordCount);
    // Unlike the numbers, items is replaced even when the key holds no array.
    items = DataTools::extractList(dict, itemClass, key);
}

std::shared_ptr<List> List::make(const QVariantMap& dict, const ModelFactory& itemClass, const QString& key) {
    auto list = std::make_shared<List>();
    list->initWithDict(dict, itemClass, key);
    return list;
}

void List::appendList(const List& next) {
    const QVariantList more = next.items.toList();
    if (more.isEmpty()) return;
    // toList reads invalid items as an empty list, so a page without a list can be appended to.
    items = items.toList() + more;
    pageNo = next.pageNo;
    pageSize = next.pageSize;
    pageCount = next.pageCount;
    recordCount = next.recordCount;
}

} // namespace net
