/*
 * Builds a page of items from a dictionary: the page fields are filled first, then the array under
 * the list key becomes items from the caller's maker, and nextPage weighs what was seen against
 * the total.
 */
#include "NBList.h"

void NBList::initWithDict(const QVariant& dict, const ItemMaker& itemMaker, const QString& listKey) {
    parseWithDictKeys(dict);
    if (listKey.isEmpty() || !kit::isMap(dict)) return;
    const QVariantMap map = dict.toMap();
    if (!map.contains(listKey)) return;
    parseItems(map.value(listKey), itemMaker);
}

void NBList::parseItems(const QVariant& items, const ItemMaker& itemMaker) {
    if (!kit::isList(items) || !itemMaker) return;
    QList<std::shared_ptr<NBResponse>> parsed;
    for (const QVariant& element : items.toList()) {
        auto item = itemMaker();
        item->parseWithDictKeys(element);
        parsed.append(item);
    }
    list = parsed;
}

std::optional<NBPage> NBList::nextPage() const {
    // Earlier full pages plus the items here: page 3 of size 20 with 5 items gives 45, so a total
    // of 45 ends the paging. The test keeps page 0 from wrapping below zero.
    const quint64 seen = (pageNo > 0 ? pageNo - 1 : 0) * pageSize + quint64(list.size());
    if (seen >= totalCount) return std::nullopt;
    NBPage page;
    page.pageNo = pageNo + 1;
    page.pageSize = pageSize;
    return page;
}

bool NBList::setValueForKey(const QString& key, const QVariant& value) {
    if (key == QLatin1String("pageNo")) pageNo = unsigned64Of(value);
    else if (key == QLatin1String("pageSize")) pageSize = unsigned64Of(value);
    else if (key == QLatin1String("totalCount")) totalCount = unsigned64Of(value);
    else if (key == QLatin1String("list")) return true;   // items are made by initWithDict
    else return NBResponse::setValueForKey(key, value);
    return true;
}
