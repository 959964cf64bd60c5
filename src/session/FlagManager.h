#pragma once
// Named flags: for the run only (memory flags) or kept across runs as one
// dictionary under "keyDiskSave" in the user-defaults store (disk flags).
// Main thread only.

#include <QString>
#include <QVariant>

namespace session {

class FlagManager {
public:
    // An invalid value or a null key is ignored.
    static void setMemoryFlag(const QVariant& value, const QString& key);
    static QVariant memoryFlagForKey(const QString& key);
    // Stores the flag and writes every disk flag back under "keyDiskSave".
    static void setDiskFlag(const QVariant& value, const QString& key);
    static QVariant diskFlagForKey(const QString& key);

    // Forgets what the run holds (tests; the next use reads the store again).
    static void resetForTesting();
};

} // namespace session
