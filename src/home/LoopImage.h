#pragma once
// One banner of the home page: its picture, its web page and that page's title.

#include "net/ModelBase.h"

#include <QString>

namespace home {

class LoopImage : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QString articleTitle;   // "title"
    QString imgUrl;         // "picture"
    QString articleUrl;     // "url"; empty: the banner opens nothing
};

using LoopImagePtr = std::shared_ptr<LoopImage>;

} // namespace home
