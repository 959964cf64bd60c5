#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>

namespace kit {

namespace {
std::atomic<bool> g_failBeforeRename{false};
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

bool AtomicFile::write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // No direct-write fallback: a file that cannot be replaced by rename is
    // reported as a failure rather than overwritten in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Restrict the temporary file before any byte lands in it; the rename
    // keeps these permissions.
    file.setPermissions(kOwnerOnly);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (g_failBeforeRename.load()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) return false;
    QFile::setPermissions(path, kOwnerOnly);
    return true;
}

QByteArray AtomicFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    if (bytes.isNull()) bytes = QByteArray("", 0);
    return bytes;
}

void AtomicFile::setFailBeforeRenameForTesting(bool fail) { g_failBeforeRename.store(fail); }

} // namespace kit
