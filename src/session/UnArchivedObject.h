#pragma once
// The root object of a keyed archive held in bytes.

#include "kit/foundation/Coding.h"

#include <QByteArray>

namespace session {

class UnArchivedObject {
public:
    // nullptr when the bytes are not a readable keyed archive.
    static kit::CodingPtr unArchivedObject(const QByteArray& data);
};

} // namespace session
