/*
 * Keeps one dictionary in memory, read from a property list on first use, and writes the whole of
 * it back after a change. Values are first converted to the form a reread gives. setValue and
 * remove write on the calling thread; setValueInBackground marks the store dirty and queues one
 * write for the changes made until it runs. synchronize, reload and resetStandard drain that queue
 * before they take the mutex, because the queued write needs it too.
 */
#include "UserDefaults.h"

#include "AtomicFile.h"
#include "Bundle.h"
#include "DispatchQueue.h"
#include "PropertyList.h"
#include "Value.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <mutex>
#include <optional>

namespace kit {

namespace {
Q_LOGGING_CATEGORY(lcDefaults, "kit.defaults")
const QString kFileName = QStringLiteral("UserDefaults.plist");
} // namespace

struct UserDefaults::Impl {
    mutable std::recursive_mutex mutex;
    QString path;               // empty: the standard store's, resolved on load
    bool standard = false;
    bool loaded = false;
    // True while values holds a change the file lacks: after a failed write, or before a queued
    // one has run.
    bool dirty = false;
    QVariantMap values;
    bool writeQueued = false;   // a background write is on the writer thread
    // Made with the first background change; last, so it finishes its
    // queued writes while the rest is still here.
    std::unique_ptr<SerialQueue> writer;

    QString resolvedPath() const {
        return standard && path.isEmpty() ? Bundle::dataDirectory() + QLatin1Char('/') + kFileName : path;
    }

    void loadLocked() {
        if (loaded) return;
        // Set before the read, so a missing or unreadable file also counts as loaded and is not
        // tried again until reload() or resetStandard().
        loaded = true;
        dirty = false;
        if (standard) path = Bundle::dataDirectory() + QLatin1Char('/') + kFileName;
        values.clear();
        if (!QFileInfo::exists(path)) return;
        auto v = PropertyList::fromFile(path);
        if (v && v->typeId() == QMetaType::QVariantMap) {
            values = v->toMap();
        } else {
            // Left in place: the next successful write replaces it.
            qCWarning(lcDefaults) << "unreadable defaults file, starting empty:" << path;
        }
    }

    // Needs the mutex held and the values loaded. On failure dirty stays set, which makes even
    // remove() of an absent key try the write again.
    bool writeLocked() {
        QByteArray bytes = PropertyList::toData(values, PropertyList::Format::Binary);
        if (bytes.isNull() || !AtomicFile::write(path, bytes)) {
            dirty = true;
            qCWarning(lcDefaults) << "could not write defaults file" << path;
            return false;
        }
        dirty = false;
        return true;
    }

    // Waits until no background write is queued or running. Called without
    // the mutex held: the write takes it.
    void drainWriter() {
        // The pointer stays good after the lock is released, because writer is not replaced once
        // it has been made.
        SerialQueue* queue = nullptr;
        {
            std::lock_guard lock(mutex);
            queue = writer.get();
        }
        // The queue runs its blocks in order, so an empty one returns after those before it. On
        // the writer thread itself this would wait for its own end, hence the test.
        if (queue && !queue->isCurrent()) queue->sync([] {});
    }

    static std::optional<QVariant> storedForm(const QString& key, const QVariant& value) {
        // Kept in memory in the form a restart reads back (int -> qint64,
        // QStringList -> QVariantList), so reads never depend on a restart.
        auto stored = PropertyList::fromData(PropertyList::toData(value, PropertyList::Format::Binary));
        if (!stored)
            qCWarning(lcDefaults) << "refused a value that is not a property-list value for key" << key;
        return stored;
    }
};

UserDefaults& UserDefaults::standard() {
    // Never deleted, so it can still be used while other static objects are destroyed at exit.
    static UserDefaults* store = [] {
        auto* s = new UserDefaults(QString());
        s->d->standard = true;
        return s;
    }();
    return *store;
}

void UserDefaults::resetStandard() {
    UserDefaults& s = standard();
    s.d->drainWriter();
    std::lock_guard lock(s.d->mutex);
    s.d->loaded = false;
    s.d->dirty = false;
    // With loaded false and the path empty, filePath() asks the bundle for the directory again
    // even before the next read.
    s.d->path.clear();
    s.d->values.clear();
}

UserDefaults::UserDefaults(const QString& path) : d(std::make_unique<Impl>()) { d->path = path; }

// Defined here because unique_ptr needs the complete Impl to delete it.
UserDefaults::~UserDefaults() = default;

QString UserDefaults::filePath() const {
    std::lock_guard lock(d->mutex);
    return d->loaded ? d->path : d->resolvedPath();
}

QVariant UserDefaults::value(const QString& key) const {
    std::lock_guard lock(d->mutex);
    d->loadLocked();
    return d->values.value(key);
}

bool UserDefaults::contains(const QString& key) const {
    std::lock_guard lock(d->mutex);
    d->loadLocked();
    return d->values.contains(key);
}

QStringList UserDefaults::keys() const {
    std::lock_guard lock(d->mutex);
    d->loadLocked();
    return d->values.keys();
}

QVariantMap UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(d->mutex);
    d->loadLocked();
    return d->values;
}

bool UserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) return remove(key);
    // Converted before the lock is taken, so a refused value changes nothing and readers do not
    // wait for the conversion.
    auto stored = Impl::storedForm(key, value);
    if (!stored) return false;
    std::lock_guard lock(d->mutex);
    d->loadLocked();
    d->values.insert(key, *stored);
    return d->writeLocked();
}

bool UserDefaults::remove(const QString& key) {
    std::lock_guard lock(d->mutex);
    d->loadLocked();
    // An absent key needs no write, unless an earlier change is still unsaved; then this call
    // saves it.
    if (!d->values.contains(key) && !d->dirty) return true;
    d->values.remove(key);
    return d->writeLocked();
}

bool UserDefaults::setValueInBackground(const QString& key, const QVariant& value) {
    std::optional<QVariant> stored;
    if (value.isValid()) {
        stored = Impl::storedForm(key, value);
        if (!stored) return false;
    }
    std::lock_guard lock(d->mutex);
    d->loadLocked();
    if (stored) d->values.insert(key, *stored);
    else d->values.remove(key);
    // If three calls come before the writer runs, the first queues a block and the other two
    // return at writeQueued; the single write saves all three.
    d->dirty = true;
    if (d->writeQueued) return true;   // the queued write takes this change too
    if (!d->writer) d->writer = std::make_unique<SerialQueue>(QStringLiteral("kit.defaults.writer"));
    d->writeQueued = true;
    Impl* impl = d.get();
    d->writer->async([impl] {
        std::lock_guard lock(impl->mutex);
        // Cleared under the mutex before the write, so a setter waiting for the mutex finds it
        // false and queues a write of its own.
        impl->writeQueued = false;
        // Dropped or reloaded in between: nothing of the old contents to write.
        if (impl->dirty && impl->loaded) impl->writeLocked();
    });
    return true;
}

bool UserDefaults::synchronize() {
    d->drainWriter();
    std::lock_guard lock(d->mutex);
    d->loadLocked();
    // Still dirty after a failed write, or after a change made between the drain and the lock.
    if (!d->dirty) return true;
    return d->writeLocked();
}

void UserDefaults::reload() {
    d->drainWriter();
    std::lock_guard lock(d->mutex);
    d->loaded = false;
    if (d->standard) d->path.clear();
    d->loadLocked();
}

QString UserDefaults::stringForKey(const QString& key) const {
    QVariant v = value(key);
    // A stored 42 reads as "42". A boolean is neither text nor number here, so it gives a null
    // string.
    if (isText(v)) return v.toString();
    if (isNumber(v)) return stringValue(v);
    return {};
}

// A stored text "12abc" reads 12, and a stored true reads 1.
qint64 UserDefaults::integerForKey(const QString& key) const { return longLongValue(value(key)); }

double UserDefaults::doubleForKey(const QString& key) const { return doubleValue(value(key)); }

bool UserDefaults::boolForKey(const QString& key) const { return boolValue(value(key)); }

QByteArray UserDefaults::dataForKey(const QString& key) const {
    QVariant v = value(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const {
    QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const {
    QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

QStringList UserDefaults::stringArrayForKey(const QString& key) const {
    QStringList out;
    for (const QVariant& item : arrayForKey(key)) {
        // One element of another kind empties the whole result: ("a", 1) gives an empty list, not
        // ("a").
        if (!isText(item)) return {};
        out.append(item.toString());
    }
    return out;
}

} // namespace kit
