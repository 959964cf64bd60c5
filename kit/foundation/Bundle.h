#pragma once
// The application's bundle: where resources live, the info values, the data
// directory, and the app's settings file.

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kit {

class Bundle {
public:
    // Resource directory: $PATIENTAPP_RESOURCES, else "resources" next to the
    // executable, else the source tree's resources (development builds).
    static QString resourcePath();
    static void setResourcePath(const QString& path);   // tests
    static QString pathForResource(const QString& name, const QString& type = {});

    // Info dictionary: "CFBundleShortVersionString", "CFBundleVersion",
    // "CFBundleDisplayName", "CFBundleName", "CFBundleIdentifier".
    static QVariantMap infoDictionary();
    static QVariant infoValue(const QString& key);
    static void setInfoValue(const QString& key, const QVariant& value);   // tests

    // Per-user writable directory: $PATIENTAPP_DATA_DIR, else the platform's
    // application data location. Created on first use, owner-only.
    static QString dataDirectory();
    static void setDataDirectory(const QString& path);  // tests
};

// Settings of the build (addresses, keys, ids): "settings.json" in the
// resource directory, each value overridable by the environment variable
// PATIENTAPP_<KEY IN UPPER CASE>.
class Settings {
public:
    static QVariant value(const QString& key, const QVariant& fallback = {});
    static QString string(const QString& key, const QString& fallback = {});
    static int integer(const QString& key, int fallback = 0);
    static void set(const QString& key, const QVariant& value);   // tests and the demo
    static void reload();
    static QString environmentName(const QString& key);
};

} // namespace kit
