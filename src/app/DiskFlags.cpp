#include "DiskFlags.h"

#if __has_include("session/FlagManager.h")
#include "session/FlagManager.h"
#define APP_HAS_FLAG_MANAGER 1
#else
#include "kit/foundation/UserDefaults.h"
#endif

namespace app {

#ifdef APP_HAS_FLAG_MANAGER

QVariant DiskFlags::value(const QString& key) { return session::FlagManager::diskFlagForKey(key); }

void DiskFlags::setValue(const QVariant& value, const QString& key) { session::FlagManager::setDiskFlag(value, key); }

#else

// Until the flag manager is part of the build: the same dictionary under
// "keyDiskSave" in the user-defaults store.
namespace {
const QString kDiskKey = QStringLiteral("keyDiskSave");
}

QVariant DiskFlags::value(const QString& key) {
    return kit::UserDefaults::standard().dictionaryForKey(kDiskKey).value(key);
}

void DiskFlags::setValue(const QVariant& value, const QString& key) {
    auto& defaults = kit::UserDefaults::standard();
    QVariantMap flags = defaults.dictionaryForKey(kDiskKey);
    flags.insert(key, value);
    defaults.setValue(kDiskKey, flags);
    defaults.synchronize();
}

#endif

} // namespace app
