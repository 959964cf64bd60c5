#include "Article.h"

#include "net/DataTools.h"

void Article::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    auto take = [&dict](const char* key, QString& field) {
        const QVariant value = dict.value(QLatin1String(key));
        if (!net::DataTools::isEmpty(value)) field = kit::stringValue(value);
    };
    take("articleId", ID);
    take("title", title);
    take("content", content);
}
