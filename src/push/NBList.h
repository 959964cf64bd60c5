#pragma once
// A page of items of one model class.

#include "NBPage.h"
#include "NBResponse.h"

#include <QList>
#include <functional>
#include <optional>

class NBList : public NBResponse {
public:
    using ItemMaker = std::function<std::shared_ptr<NBResponse>()>;

    template <class Item>
    static std::shared_ptr<NBList> modelObjectWithDict(const QVariant& dict,
                                                       const QString& listKey = QStringLiteral("list")) {
        auto list = std::make_shared<NBList>();
        list->initWithDict(dict, [] { return std::make_shared<Item>(); }, listKey);
        return list;
    }

    // Fills the page fields, then the items from the array under `listKey`.
    void initWithDict(const QVariant& dict, const ItemMaker& itemMaker,
                      const QString& listKey = QStringLiteral("list"));
    // One item per element, in order; elements that are not dictionaries give
    // items at their defaults. Anything but an array changes nothing.
    void parseItems(const QVariant& items, const ItemMaker& itemMaker);
    // The following page while items remain.
    std::optional<NBPage> nextPage() const;

    template <class Item>
    QList<std::shared_ptr<Item>> itemsOf() const {
        QList<std::shared_ptr<Item>> out;
        for (const auto& item : list)
            if (auto typed = std::dynamic_pointer_cast<Item>(item)) out.append(typed);
        return out;
    }

    quint64 pageNo = 0;
    quint64 pageSize = 0;
    quint64 totalCount = 0;
    QList<std::shared_ptr<NBResponse>> list;

protected:
    bool setValueForKey(const QString& key, const QVariant& value) override;
};
