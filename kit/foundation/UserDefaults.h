#pragma once
// The user-defaults store: small values of the app kept across runs.
//
// Keys are literal texts ("a/b" is one key, never a path or a group).
// Values are property-list values: text, numbers, booleans, data
// (QByteArray), dates, and arrays (QVariantList) and dictionaries
// (QVariantMap) of these. Integers read back as qint64, reals as double,
// booleans as bool: the kinds stay apart across a restart.
//
// Write-through: every change is written at once (or, through
// setValueInBackground, on the store's writer thread), as a binary property list,
// to "UserDefaults.plist" in Bundle::dataDirectory(), atomically (a crash
// mid-write leaves the previous file) and owner-only (0600). A failed write
// keeps the change in memory and is retried by the next change or by
// synchronize(). All members are safe to call from any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

namespace kit {

class UserDefaults {
public:
    // The app's store, in Bundle::dataDirectory() (read on first use).
    static UserDefaults& standard();
    // Tests: forget the standard store's contents so the next use reads the
    // (new) data directory's file.
    static void resetStandard();

    // A store kept in `path` (tests, tools).
    explicit UserDefaults(const QString& path);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QString filePath() const;

    // An invalid QVariant when the key is absent.
    QVariant value(const QString& key) const;
    QVariant objectForKey(const QString& key) const { return value(key); }
    bool contains(const QString& key) const;
    QStringList keys() const;
    QVariantMap dictionaryRepresentation() const;

    // Stores `value` under `key`. An invalid QVariant removes the key. A
    // value that is not a property-list value is refused (false, nothing
    // changes). Returns false also when the file could not be written (the
    // value is kept in memory; see above).
    bool setValue(const QString& key, const QVariant& value);
    bool remove(const QString& key);
    // Stores `value` under `key` at once for every reader and leaves writing
    // the file to the store's writer thread, so the caller never waits on the
    // disk. Changes reach the file in the order they were made, each write
    // atomic as above. False only for a value that is not a property-list
    // value. synchronize() waits for what is on its way.
    bool setValueInBackground(const QString& key, const QVariant& value);
    // Writes pending changes (waiting for background writes first); true when
    // the file holds the store's contents.
    bool synchronize();
    // Drops what is in memory and reads the file again (a restart, in tests).
    void reload();

    // Typed readers. A value of another kind reads as the default, except:
    // stringForKey also gives numbers as text; integerForKey and boolForKey
    // read numbers, booleans and texts the platform's way (kit::intValue,
    // kit::boolValue).
    QString stringForKey(const QString& key) const;        // null QString when absent
    qint64 integerForKey(const QString& key) const;        // 0 when absent
    double doubleForKey(const QString& key) const;         // 0 when absent
    bool boolForKey(const QString& key) const;             // false when absent
    QByteArray dataForKey(const QString& key) const;       // null QByteArray when not data
    QVariantMap dictionaryForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QStringList stringArrayForKey(const QString& key) const; // empty unless every element is text

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kit
