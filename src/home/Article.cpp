/*
 * Copies an article's fields from a reply map, with "articleId" landing in ID.
 */
#include "Article.h"

namespace home {

void Article::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "articleId", ID);
    net::copyPresent(dict, "title", title);
    net::copyPresent(dict, "content", content);
}

} // namespace home
