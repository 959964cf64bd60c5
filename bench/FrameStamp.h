#pragma once
// The child's own stamp of the frame it ends at (KIT_FIRST_FRAME_STAMP_FILE,
// kit/ui/FirstFrame.h): start-to-frame times end at the frame, not at the
// end of the child's teardown and this process's wake-up after it.

#include <QFile>
#include <QString>

#include <ctime>
#include <optional>

namespace bench {

inline long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Seconds from `startNs` (monotonicNs() before the child was started) to the
// frame stamped at `path`, which is removed; nothing when there is no stamp.
inline std::optional<double> stampedSeconds(const QString& path, long long startNs) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const long long stamp = file.readAll().trimmed().toLongLong(&ok);
    file.close();
    file.remove();
    if (!ok || stamp < startNs) return std::nullopt;
    return double(stamp - startNs) / 1e9;
}

} // namespace bench
