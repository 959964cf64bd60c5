/*
 * Finds the resource and data directories, builds the info dictionary and looks up settings. The
 * state is process-wide and guarded by g_mutex, which is not recursive: code that holds it must
 * not call a function that locks it again. Directories are worked out on demand and remembered,
 * and settings.json is read at the first lookup that needs it. A setting comes from the override
 * map, then the environment, then the file, then the caller's fallback.
 */
#include "Bundle.h"
#include "AppState.h"
#include "Json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

namespace kit {

namespace {
std::mutex g_mutex;
QString g_resourcePath;
QString g_dataDir;
QVariantMap g_infoOverrides;
bool g_settingsLoaded = false;
QVariantMap g_settings;
QVariantMap g_settingOverrides;

// The environment's path is taken without checking that it exists. The directory beside the
// executable needs an application object, so before one is created that step is skipped.
QString findResourcePath() {
    QByteArray env = qgetenv("PATIENTAPP_RESOURCES");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    if (QCoreApplication::instance()) {
        QString next = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
        if (QFileInfo(next).isDir()) return next;
    }
#ifdef KIT_SOURCE_RESOURCE_DIR
    return QStringLiteral(KIT_SOURCE_RESOURCE_DIR);
#else
    return QDir::currentPath() + QStringLiteral("/resources");
#endif
}

// The caller holds g_mutex. The flag is set before the file is opened, so a missing or malformed
// file is not tried again at each lookup.
void loadSettingsLocked() {
    if (g_settingsLoaded) return;
    g_settingsLoaded = true;
    // Calls findResourcePath() directly because resourcePath() would lock g_mutex a second time.
    QString dir = g_resourcePath.isEmpty() ? findResourcePath() : g_resourcePath;
    QFile f(dir + QStringLiteral("/settings.json"));
    if (f.open(QIODevice::ReadOnly)) {
        auto v = json::parse(f.readAll());
        // A file whose top level is not an object, such as an array, is ignored.
        if (v && v->typeId() == QMetaType::QVariantMap) g_settings = v->toMap();
    }
}
} // namespace

QString Bundle::resourcePath() {
    std::lock_guard lock(g_mutex);
    if (g_resourcePath.isEmpty()) g_resourcePath = findResourcePath();
    return g_resourcePath;
}

void Bundle::setResourcePath(const QString& path) {
    std::lock_guard lock(g_mutex);
    // An empty path makes the next resourcePath() search again.
    g_resourcePath = path;
    g_settingsLoaded = false;
}

// "logo" and "png" give "logo.png" under the resource directory; the result is a null string when
// nothing exists there.
QString Bundle::pathForResource(const QString& name, const QString& type) {
    QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    QString path = resourcePath() + QLatin1Char('/') + file;
    return QFileInfo::exists(path) ? path : QString();
}

QVariantMap Bundle::infoDictionary() {
    QVariantMap info{
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(KIT_APP_VERSION)},
        {QStringLiteral("CFBundleVersion"), QStringLiteral(KIT_APP_BUILD)},
        {QStringLiteral("CFBundleDisplayName"), QStringLiteral(KIT_APP_DISPLAY_NAME)},
        {QStringLiteral("CFBundleName"), QStringLiteral("patientapp")},
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.patientapp.client")},
    };
    std::lock_guard lock(g_mutex);
    // Overrides go in last, so they replace built-in values with the same key and may add new
    // keys.
    for (auto it = g_infoOverrides.cbegin(); it != g_infoOverrides.cend(); ++it) info.insert(it.key(), it.value());
    return info;
}

QVariant Bundle::infoValue(const QString& key) { return infoDictionary().value(key); }

void Bundle::setInfoValue(const QString& key, const QVariant& value) {
    // What a test put in goes with the app's other state, so a later test
    // (another installed version, say) does not inherit it.
    static const bool registered = registerStateReset(StateLayer::Hooks, "bundle info values", [] {
        std::lock_guard lock(g_mutex);
        g_infoOverrides.clear();
    });
    (void)registered;
    std::lock_guard lock(g_mutex);
    // An invalid QVariant removes the override, which brings the built-in value back.
    if (value.isValid()) g_infoOverrides.insert(key, value);
    else g_infoOverrides.remove(key);
}

QString Bundle::dataDirectory() {
    std::lock_guard lock(g_mutex);
    if (g_dataDir.isEmpty()) {
        QByteArray env = qgetenv("PATIENTAPP_DATA_DIR");
        g_dataDir = !env.isEmpty() ? QString::fromLocal8Bit(env)
                                   : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (g_dataDir.isEmpty()) g_dataDir = QDir::homePath() + QStringLiteral("/.patientapp");
    }
    // Done at each call, not just the first, so a directory deleted in the meantime is made again.
    // The owner's execute bit is needed to enter it.
    QDir().mkpath(g_dataDir);
    QFile::setPermissions(g_dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return g_dataDir;
}

void Bundle::setDataDirectory(const QString& path) {
    std::lock_guard lock(g_mutex);
    g_dataDir = path;
}

// Characters other than ASCII letters and digits become underscores: "api.baseUrl" gives
// PATIENTAPP_API_BASEURL. Keys that differ only in case or punctuation therefore share one
// variable.
QString Settings::environmentName(const QString& key) {
    QString name = QStringLiteral("PATIENTAPP_");
    for (QChar c : key) name += (c.isLetterOrNumber() && c.unicode() < 128) ? c.toUpper() : QChar(u'_');
    return name;
}

QVariant Settings::value(const QString& key, const QVariant& fallback) {
    std::lock_guard lock(g_mutex);
    if (g_settingOverrides.contains(key)) return g_settingOverrides.value(key);
    QByteArray env = qgetenv(environmentName(key).toLocal8Bit().constData());
    // Tests for null rather than empty, so a variable set to an empty string still wins over the
    // file. Values from the environment are strings.
    if (!env.isNull()) return QString::fromUtf8(env);
    loadSettingsLocked();
    return g_settings.contains(key) ? g_settings.value(key) : fallback;
}

QString Settings::string(const QString& key, const QString& fallback) {
    QVariant v = value(key);
    return v.isValid() ? v.toString() : fallback;
}

// Converts through text, so "8080" from the environment gives 8080, while "12px" or a missing key
// gives the fallback.
int Settings::integer(const QString& key, int fallback) {
    QVariant v = value(key);
    bool ok = false;
    int i = v.toString().toInt(&ok);
    return ok ? i : fallback;
}

void Settings::set(const QString& key, const QVariant& value) {
    std::lock_guard lock(g_mutex);
    if (value.isValid()) g_settingOverrides.insert(key, value);
    else g_settingOverrides.remove(key);
}

// Drops the values put in by set() as well; the file is read again at the next lookup that reaches
// it.
void Settings::reload() {
    std::lock_guard lock(g_mutex);
    g_settingsLoaded = false;
    g_settings.clear();
    g_settingOverrides.clear();
}

} // namespace kit
