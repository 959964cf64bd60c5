#include "LoopImage.h"

#include "net/DataTools.h"

namespace home {

void LoopImage::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    auto take = [&dict](const char* key, QString& field) {
        const QVariant v = dict.value(QString::fromLatin1(key));
        if (!net::DataTools::isEmpty(v)) field = kit::stringValue(v);
    };
    take("title", articleTitle);
    take("picture", imgUrl);
    take("url", articleUrl);
}

} // namespace home
