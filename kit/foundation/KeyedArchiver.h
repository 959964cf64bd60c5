#pragma once
// Writes a keyed archive (the format is described in ArchiveFormat.h).
//
//   QByteArray bytes = kit::KeyedArchiver::archivedData(user);
//
// Inside Coding::encode a model writes its fields by key. Booleans are
// written as numbers (0 / 1). A key written twice keeps the last value.
// encodeValue takes texts, numbers, booleans, data, null, lists, dictionaries
// and Coding objects wrapped with kit::wrap; anything else (or nesting deeper
// than ArchiveFormat::kMaxDepth, as a cycle would) makes the whole archive
// fail: archivedData then gives a null QByteArray.

#include "Coding.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

namespace kit {

struct ArchiveNode;

class KeyedArchiver {
public:
    // The archive of `object` (a null QByteArray when it is null or cannot
    // be archived).
    static QByteArray archivedData(const CodingPtr& object);
    // The archive of any encodable value as its root (e.g. a list of models).
    static QByteArray archivedData(const QVariant& root);

    void encodeValue(const QString& key, const QVariant& value);
    void encodeInt(const QString& key, qint64 value);
    void encodeBool(const QString& key, bool value);
    void encodeDouble(const QString& key, double value);
    void encodeString(const QString& key, const QString& value);   // a null QString is skipped
    void encodeData(const QString& key, const QByteArray& value);  // a null QByteArray is skipped
    void encodeObject(const QString& key, const CodingPtr& object); // nullptr is skipped

    ~KeyedArchiver();

private:
    explicit KeyedArchiver(int depth);
    void put(const QString& key, ArchiveNode node);
    static bool toNode(const QVariant& value, int depth, ArchiveNode& out);
    static bool objectNode(const CodingPtr& object, int depth, ArchiveNode& out);

    int m_depth;
    bool m_failed = false;
    std::unique_ptr<ArchiveNode> m_fields;   // an Object node holding the fields
};

// Shorthand for KeyedArchiver::archivedData.
inline QByteArray archivedData(const CodingPtr& object) { return KeyedArchiver::archivedData(object); }

} // namespace kit
