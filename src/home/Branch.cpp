/*
 * Moves a campus between reply map, record and keyed archive. Both sources use the same key names,
 * but only the reply's name is cut, since the archive already holds the short one.
 */
#include "Branch.h"

#include "kit/foundation/KeyedArchiver.h"
#include "kit/foundation/KeyedUnarchiver.h"

namespace home {

namespace {
const QString kFlag = QStringLiteral("hospitalFlag");
const QString kName = QStringLiteral("hospitalName");
} // namespace

Branch::Branch(const kit::KeyedUnarchiver& in)
    : flag(in.decodeString(kFlag)), name(in.decodeString(kName)) {}

// "ABCD" stays whole, while "ABCDE" becomes "BCDE".
QString Branch::shortName(const QString& name) { return name.size() < 5 ? name : name.right(4); }

void Branch::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "hospitalFlag", flag);
    if (QString full; net::copyPresent(dict, "hospitalName", full)) name = shortName(full);
}

void Branch::encode(kit::KeyedArchiver& out) const {
    out.encodeString(kFlag, flag);
    out.encodeString(kName, name);
}

} // namespace home
