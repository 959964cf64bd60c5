/*
 * Reads a time section from a reply dictionary, timeId becoming ID.
 */
#include "TimeSection.h"

namespace booking {

void TimeSection::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "timeId", ID);
    // The key must keep the server's spelling, or the lookup finds nothing.
    net::copyPresent(dict, "avaliable", avaliable);
    net::copyPresent(dict, "timeSection", section);
}

} // namespace booking
