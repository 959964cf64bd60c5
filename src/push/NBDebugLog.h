#pragma once
// The push library's debug log. Lines are formatted by the caller and go
// nowhere: the library keeps its tracing points, the product writes nothing.

#include <QString>
#include <concepts>

namespace nb {

inline constexpr bool kDebugLogging = false;

inline void debugLog(const QString&) {}

// For lines that cost something to make (a frame's description): the text
// is made only when the log is on.
template <class MakeLine>
    requires std::invocable<MakeLine>
inline void debugLog(MakeLine&& makeLine) {
    if constexpr (kDebugLogging) debugLog(QString(makeLine()));
}

} // namespace nb
