/*
 * Fills a banner's three texts from a dictionary, after the base class has run.
 */
#include "LoopImage.h"

namespace home {

void LoopImage::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "title", articleTitle);
    net::copyPresent(dict, "picture", imgUrl);
    net::copyPresent(dict, "url", articleUrl);
}

} // namespace home
