/*
 * Keeps two separate flag dictionaries, each created on first use. Memory flags are only ever held
 * here, while disk flags are read from user defaults once and then served from the copy in memory.
 * A disk write changes that copy first and then stores the whole dictionary.
 */
#include "FlagManager.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/UserDefaults.h"

#include <QVariantMap>
#include <optional>

namespace session {

namespace {

const char kDiskKey[] = "keyDiskSave";

std::optional<QVariantMap>& memoryFlags() {
    static std::optional<QVariantMap> flags;
    // A static initializer runs once, so the reset is registered on first use and not again on
    // later calls.
    static const bool registered = kit::registerStateReset(kit::StateLayer::Session, "flags", &FlagManager::resetForTesting);
    (void)registered;
    return flags;
}

std::optional<QVariantMap>& diskFlags() {
    static std::optional<QVariantMap> flags;
    static const bool registered = kit::registerStateReset(kit::StateLayer::Session, "disk flags", &FlagManager::resetForTesting);
    (void)registered;
    return flags;
}

QVariantMap& loadedDiskFlags() {
    auto& flags = diskFlags();
    // An unset optional means not read yet, which differs from an empty dictionary; a reset brings
    // the next caller back here.
    if (!flags) flags = kit::UserDefaults::standard().dictionaryForKey(QString::fromLatin1(kDiskKey));
    return *flags;
}

} // namespace

void FlagManager::setMemoryFlag(const QVariant& value, const QString& key) {
    if (!value.isValid() || key.isNull()) return;
    if (!memoryFlags()) memoryFlags() = QVariantMap();
    memoryFlags()->insert(key, value);
}

QVariant FlagManager::memoryFlagForKey(const QString& key) {
    if (key.isNull() || !memoryFlags()) return {};
    return memoryFlags()->value(key);
}

void FlagManager::setDiskFlag(const QVariant& value, const QString& key) {
    if (!value.isValid() || key.isNull()) return;
    // The stored flags must be loaded before the insert, since the whole dictionary is written
    // back and would otherwise lose the others.
    QVariantMap& flags = loadedDiskFlags();
    flags.insert(key, value);
    auto& defaults = kit::UserDefaults::standard();
    defaults.setValue(QString::fromLatin1(kDiskKey), flags);
    defaults.synchronize();
}

QVariant FlagManager::diskFlagForKey(const QString& key) {
    QVariantMap& flags = loadedDiskFlags();
    if (key.isNull()) return {};
    return flags.value(key);
}

void FlagManager::resetForTesting() {
    memoryFlags().reset();
    diskFlags().reset();
}

} // namespace session
