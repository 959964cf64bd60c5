#pragma once
// Whole-file writes that never leave half a file: the bytes go to a temporary
// file beside the target, which is then renamed over it. A crash before the
// rename leaves the old file as it was (and at most a stray temporary file).

#include <QByteArray>
#include <QString>

namespace kit {

class AtomicFile {
public:
    // Writes `bytes` to `path` atomically, owner read/write only (0600).
    // Returns false (and leaves any old file untouched) when the temporary
    // file cannot be written or renamed.
    static bool write(const QString& path, const QByteArray& bytes);

    // Reads the whole file: a null QByteArray when it is missing or
    // unreadable (an empty file reads as an empty, non-null array).
    static QByteArray read(const QString& path);

    // Tests: when set, every write fails just before its rename, as a crash
    // at that moment would.
    static void setFailBeforeRenameForTesting(bool fail);
};

} // namespace kit
