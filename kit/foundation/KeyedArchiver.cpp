/*
 * Turns model objects and plain values into a tree of ArchiveNode and hands the finished tree to
 * ArchiveFormat::write. An object becomes a node by letting its encode fill a child archiver,
 * whose field list is then moved into the parent's tree. The depth grows with each nested value or
 * object, so a cycle runs into the limit instead of recursing without end. A failure is kept as a
 * flag in the archiver where it happened and is passed up level by level until archivedData gives
 * a null array.
 */
#include "KeyedArchiver.h"

#include "ArchiveFormat.h"

#include <QStringList>

namespace kit {

KeyedArchiver::KeyedArchiver(int depth) : m_depth(depth), m_fields(std::make_unique<ArchiveNode>()) {
    m_fields->kind = ArchiveNode::Kind::Object;
}

KeyedArchiver::~KeyedArchiver() = default;

// The linear search keeps keys unique: a second write replaces the value but leaves the key at its
// first position in the field order.
void KeyedArchiver::put(const QString& key, ArchiveNode node) {
    for (auto& f : m_fields->fields) {
        if (f.first == key) {
            f.second = std::move(node);
            return;
        }
    }
    m_fields->fields.append({key, std::move(node)});
}

bool KeyedArchiver::objectNode(const CodingPtr& object, int depth, ArchiveNode& out) {
    if (!object || depth > ArchiveFormat::kMaxDepth) return false;
    QString name = object->className();
    if (name.isEmpty()) return false;
    KeyedArchiver child(depth + 1);   // fields sit one level below
    object->encode(child);
    // encode hands back no result that is looked at here, so the child's flag is how a failed
    // field deep inside reaches this level.
    if (child.m_failed) return false;
    out = std::move(*child.m_fields);
    out.kind = ArchiveNode::Kind::Object;
    // On an Object node the text is the class name, which KeyedUnarchiver::build looks up to find
    // the factory.
    out.text = name;
    return true;
}

bool KeyedArchiver::toNode(const QVariant& value, int depth, ArchiveNode& out) {
    if (depth > ArchiveFormat::kMaxDepth) return false;
    if (holdsObject(value)) {
        auto coding = std::dynamic_pointer_cast<Coding>(unwrapObject(value));
        // A wrapped object that does not implement Coding fails here and never reaches the type
        // switch.
        return coding && objectNode(coding, depth, out);
    }
    if (isNull(value)) {
        out.kind = ArchiveNode::Kind::Null;
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out.kind = ArchiveNode::Kind::Integer;
        out.integer = value.toLongLong();
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        out.kind = ArchiveNode::Kind::Real;
        out.real = value.toDouble();
        return true;
    case QMetaType::QString:
        out.kind = ArchiveNode::Kind::Text;
        out.text = value.toString();
        return true;
    case QMetaType::QByteArray:
        out.kind = ArchiveNode::Kind::Data;
        out.data = value.toByteArray();
        return true;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        out.kind = ArchiveNode::Kind::Array;
        for (const QVariant& item : value.toList()) {
            ArchiveNode child;
            // A failed item leaves `out` half filled; the callers drop the node when they see
            // false.
            if (!toNode(item, depth + 1, child)) return false;
            out.items.append(std::move(child));
        }
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        out.kind = ArchiveNode::Kind::Map;
        // Going through QVariantMap sorts the keys, so a hash is archived in an order that does
        // not depend on its hashing.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            ArchiveNode child;
            if (!toNode(it.value(), depth + 1, child)) return false;
            out.fields.append({it.key(), std::move(child)});
        }
        return true;
    }
    default:
        return false;
    }
}

void KeyedArchiver::encodeValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) return;
    ArchiveNode node;
    // m_depth is the level of this object's fields: the root object sits at 0, so its child
    // archiver starts at 1.
    if (!toNode(value, m_depth, node)) {
        m_failed = true;
        return;
    }
    put(key, std::move(node));
}

void KeyedArchiver::encodeInt(const QString& key, qint64 value) {
    ArchiveNode node;
    node.kind = ArchiveNode::Kind::Integer;
    node.integer = value;
    put(key, std::move(node));
}

void KeyedArchiver::encodeBool(const QString& key, bool value) { encodeInt(key, value ? 1 : 0); }

void KeyedArchiver::encodeDouble(const QString& key, double value) {
    ArchiveNode node;
    node.kind = ArchiveNode::Kind::Real;
    node.real = value;
    put(key, std::move(node));
}

void KeyedArchiver::encodeString(const QString& key, const QString& value) {
    // Only a null text is left out. An empty, non-null one still gets a node, so the reader finds
    // its key.
    if (value.isNull()) return;
    ArchiveNode node;
    node.kind = ArchiveNode::Kind::Text;
    node.text = value;
    put(key, std::move(node));
}

void KeyedArchiver::encodeData(const QString& key, const QByteArray& value) {
    if (value.isNull()) return;
    ArchiveNode node;
    node.kind = ArchiveNode::Kind::Data;
    node.data = value;
    put(key, std::move(node));
}

void KeyedArchiver::encodeObject(const QString& key, const CodingPtr& object) {
    if (!object) return;
    ArchiveNode node;
    if (!objectNode(object, m_depth, node)) {
        m_failed = true;
        return;
    }
    put(key, std::move(node));
}

QByteArray KeyedArchiver::archivedData(const CodingPtr& object) {
    ArchiveNode root;
    if (!objectNode(object, 0, root)) return {};
    return ArchiveFormat::write(root);
}

QByteArray KeyedArchiver::archivedData(const QVariant& root) {
    ArchiveNode node;
    // An invalid root fails the call, whereas encodeValue merely skips an invalid field.
    if (!root.isValid() || !toNode(root, 0, node)) return {};
    return ArchiveFormat::write(node);
}

} // namespace kit
