#pragma once
// One health-news article: its id, title and text (a summary in the list
// reply, the whole text in the article reply).

#include "net/ModelBase.h"

#include <QString>

namespace home {

class Article : public net::ModelBase {
public:
    // Each field takes its key's value when present and not null.
    void initWithDict(const QVariantMap& dict) override;

    QString ID;        // "articleId"
    QString title;     // "title"
    QString content;   // "content"
};

} // namespace home
