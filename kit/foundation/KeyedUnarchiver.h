#pragma once
// Reads keyed archives written by KeyedArchiver.
//
//   auto user = kit::KeyedUnarchiver::unarchiveObject<User>(bytes);  // nullptr if unreadable
//
// Unreadable, truncated or foreign bytes read as nothing, never a crash. An
// object whose class has no registered factory reads as nothing (at the root:
// the whole archive; inside: that key). Inside a model's factory, decode*
// read a key, giving the default when the key is absent or holds another
// kind: integers and doubles read each other (integers truncate), booleans
// read any non-zero number as true.

#include "Coding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace kit {

struct ArchiveNode;

class KeyedUnarchiver {
public:
    using Factory = std::function<CodingPtr(const KeyedUnarchiver&)>;

    // Registers how to rebuild objects archived under `className`
    // (thread-safe; a second registration replaces the first).
    static void registerClass(const QString& className, Factory factory);
    // For classes constructible from `const KeyedUnarchiver&`.
    template <class T>
    static void registerClass(const QString& className) {
        registerClass(className, [](const KeyedUnarchiver& in) -> CodingPtr { return std::make_shared<T>(in); });
    }

    // The root object, or nullptr.
    static CodingPtr unarchiveObject(const QByteArray& bytes);
    template <class T>
    static std::shared_ptr<T> unarchiveObject(const QByteArray& bytes) {
        return std::dynamic_pointer_cast<T>(unarchiveObject(bytes));
    }
    // The root as a value (objects wrapped with kit::wrap); nothing when the
    // bytes are not a readable archive.
    static std::optional<QVariant> unarchiveValue(const QByteArray& bytes);

    bool containsValue(const QString& key) const;
    QStringList allKeys() const;
    qint64 decodeInt(const QString& key, qint64 fallback = 0) const;
    bool decodeBool(const QString& key, bool fallback = false) const;
    double decodeDouble(const QString& key, double fallback = 0) const;
    QString decodeString(const QString& key, const QString& fallback = {}) const;
    QByteArray decodeData(const QString& key, const QByteArray& fallback = {}) const;
    // Any value: numbers (qint64 / double), texts, data, null, lists,
    // dictionaries, objects (wrapped). Invalid QVariant when absent.
    QVariant decodeValue(const QString& key) const;
    CodingPtr decodeObject(const QString& key) const;
    template <class T>
    std::shared_ptr<T> decodeObject(const QString& key) const {
        return std::dynamic_pointer_cast<T>(decodeObject(key));
    }

private:
    explicit KeyedUnarchiver(const ArchiveNode& node);
    static CodingPtr build(const ArchiveNode& node);
    static QVariant toValue(const ArchiveNode& node);

    const ArchiveNode& m_node;
};

// Shorthand for KeyedUnarchiver::unarchiveObject.
inline CodingPtr unarchiveObject(const QByteArray& bytes) { return KeyedUnarchiver::unarchiveObject(bytes); }

} // namespace kit
