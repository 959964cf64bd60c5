#pragma once
// The push library's debug log. Lines are formatted by the caller and go
// nowhere: the library keeps its tracing points, the product writes nothing.

#include <QString>

namespace nb {

inline void debugLog(const QString&) {}

} // namespace nb
