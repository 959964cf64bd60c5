/*
 * Forwards to the unarchiver and returns the root as its base type.
 */
#include "UnArchivedObject.h"

#include "kit/foundation/KeyedUnarchiver.h"

namespace session {

kit::CodingPtr UnArchivedObject::unArchivedObject(const QByteArray& data) {
    return kit::KeyedUnarchiver::unarchiveObject(data);
}

} // namespace session
