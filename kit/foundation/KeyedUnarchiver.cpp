/*
 * Rebuilds objects and plain values from the node tree that ArchiveFormat::read gives. Factories
 * live in one process-wide registry, keyed by class name and guarded by a mutex, so a class has to
 * be registered before its archives are read. build finds the factory and hands it an unarchiver
 * over the object's node; the factory then pulls its fields with the decode methods, which may
 * call build again for nested objects. toValue does the same for values of every kind and calls
 * build for the objects it meets.
 */
#include "KeyedUnarchiver.h"

#include "ArchiveFormat.h"

#include <QHash>
#include <cmath>
#include <limits>
#include <mutex>

namespace kit {

namespace {
std::mutex g_registryMutex;
// The function-local static is created on first use, so registration from another file's static
// initialiser does not depend on initialisation order. Callers hold g_registryMutex while they use
// the reference.
QHash<QString, KeyedUnarchiver::Factory>& classRegistry() {
    static QHash<QString, KeyedUnarchiver::Factory> r;
    return r;
}

qint64 truncated(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
    return qint64(d);
}
} // namespace

void KeyedUnarchiver::registerClass(const QString& className, Factory factory) {
    std::lock_guard lock(g_registryMutex);
    classRegistry().insert(className, std::move(factory));
}

KeyedUnarchiver::KeyedUnarchiver(const ArchiveNode& node) : m_node(node) {}

CodingPtr KeyedUnarchiver::build(const ArchiveNode& node) {
    if (node.kind != ArchiveNode::Kind::Object) return nullptr;
    Factory factory;
    {
        // The factory is copied out and the lock released before it runs: a factory that decodes a
        // nested object comes back into build, and locking this non-recursive mutex twice on one
        // thread would be undefined.
        std::lock_guard lock(g_registryMutex);
        factory = classRegistry().value(node.text);
    }
    if (!factory) return nullptr;
    // The unarchiver only refers to the node, so a factory must not keep it beyond the call.
    KeyedUnarchiver in(node);
    return factory(in);
}

QVariant KeyedUnarchiver::toValue(const ArchiveNode& node) {
    switch (node.kind) {
    case ArchiveNode::Kind::Null: return null();
    case ArchiveNode::Kind::Integer: return QVariant(node.integer);
    case ArchiveNode::Kind::Real: return QVariant(node.real);
    case ArchiveNode::Kind::Text: return QVariant(node.text);
    case ArchiveNode::Kind::Data: return QVariant(node.data);
    case ArchiveNode::Kind::Array: {
        QVariantList list;
        for (const auto& item : node.items) list.append(toValue(item));
        return list;
    }
    case ArchiveNode::Kind::Map: {
        QVariantMap map;
        for (const auto& f : node.fields) map.insert(f.first, toValue(f.second));
        return map;
    }
    case ArchiveNode::Kind::Object: {
        CodingPtr object = build(node);
        // An object that cannot be rebuilt becomes null rather than vanishing, so the other items
        // of a list keep their positions.
        return object ? wrap(object) : null();
    }
    }
    return {};
}

CodingPtr KeyedUnarchiver::unarchiveObject(const QByteArray& bytes) {
    auto root = ArchiveFormat::read(bytes);
    // The root has to be an object here; an archived list gives nullptr and is read with
    // unarchiveValue.
    return root ? build(*root) : nullptr;
}

std::optional<QVariant> KeyedUnarchiver::unarchiveValue(const QByteArray& bytes) {
    auto root = ArchiveFormat::read(bytes);
    if (!root) return std::nullopt;
    return toValue(*root);
}

bool KeyedUnarchiver::containsValue(const QString& key) const { return m_node.field(key) != nullptr; }

QStringList KeyedUnarchiver::allKeys() const {
    QStringList keys;
    // Keys come in stored order, and a repeated one is listed once.
    for (const auto& f : m_node.fields)
        if (!keys.contains(f.first)) keys.append(f.first);
    return keys;
}

qint64 KeyedUnarchiver::decodeInt(const QString& key, qint64 fallback) const {
    const ArchiveNode* n = m_node.field(key);
    if (!n) return fallback;
    if (n->kind == ArchiveNode::Kind::Integer) return n->integer;
    if (n->kind == ArchiveNode::Kind::Real) return truncated(n->real);
    return fallback;
}

bool KeyedUnarchiver::decodeBool(const QString& key, bool fallback) const {
    const ArchiveNode* n = m_node.field(key);
    if (!n) return fallback;
    if (n->kind == ArchiveNode::Kind::Integer) return n->integer != 0;
    if (n->kind == ArchiveNode::Kind::Real) return n->real != 0;
    return fallback;
}

double KeyedUnarchiver::decodeDouble(const QString& key, double fallback) const {
    const ArchiveNode* n = m_node.field(key);
    if (!n) return fallback;
    if (n->kind == ArchiveNode::Kind::Real) return n->real;
    // Integers beyond 2^53 may lose their lowest digits here.
    if (n->kind == ArchiveNode::Kind::Integer) return double(n->integer);
    return fallback;
}

QString KeyedUnarchiver::decodeString(const QString& key, const QString& fallback) const {
    const ArchiveNode* n = m_node.field(key);
    return n && n->kind == ArchiveNode::Kind::Text ? n->text : fallback;
}

QByteArray KeyedUnarchiver::decodeData(const QString& key, const QByteArray& fallback) const {
    const ArchiveNode* n = m_node.field(key);
    return n && n->kind == ArchiveNode::Kind::Data ? n->data : fallback;
}

QVariant KeyedUnarchiver::decodeValue(const QString& key) const {
    const ArchiveNode* n = m_node.field(key);
    // An object of an unregistered class gives kit null here, while decodeObject gives nullptr; an
    // invalid QVariant means the key is absent.
    return n ? toValue(*n) : QVariant();
}

CodingPtr KeyedUnarchiver::decodeObject(const QString& key) const {
    const ArchiveNode* n = m_node.field(key);
    return n ? build(*n) : nullptr;
}

} // namespace kit
