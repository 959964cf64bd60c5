/*
 * Fills an expert's id and name from one reply entry.
 */
#include "MenzhenExpert.h"

void MenzhenExpert::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "expertId", expertId);
    net::copyPresent(dict, "expertName", expertName);
}
