#pragma once
// Values as the platform's dictionaries hold them, and the platform's
// readings of text and numbers ("integer value of", "bool value of" ...).
//
// Absent is an invalid QVariant (what QVariantMap::value gives for a missing
// key); JSON null is a valid QVariant of type std::nullptr_t. They differ.

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace kit {

// Base of objects that travel inside dictionaries by reference (models,
// callbacks). Shared ownership; identity kept.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
};
using ObjectPtr = std::shared_ptr<Object>;

QVariant null();                          // JSON null
bool isNull(const QVariant& v);           // JSON null (not absent)
bool isAbsent(const QVariant& v);         // invalid QVariant
bool isNumber(const QVariant& v);         // integer, unsigned or floating (not bool)
bool isText(const QVariant& v);
bool isBool(const QVariant& v);
bool isMap(const QVariant& v);
bool isList(const QVariant& v);

// Platform readings. Numbers truncate toward zero; texts read leading
// blanks, an optional sign and leading digits, stopping at the first other
// character; nothing readable gives 0.
int intValue(const QVariant& v);
qint64 longLongValue(const QVariant& v);
quint32 unsignedIntValue(const QVariant& v);
double doubleValue(const QVariant& v);    // "2.1.3" reads 2.1
bool boolValue(const QVariant& v);        // texts: first char after blanks, sign, zeros in 1-9YyTt
// Text of a value as the platform would print it inside a format ("%@"):
// texts as they are, numbers in their shortest form, absent/null as "".
QString stringValue(const QVariant& v);

int intValue(const QString& s);
qint64 longLongValue(const QString& s);
double doubleValue(const QString& s);
bool boolValue(const QString& s);

// Objects inside variants.
QVariant wrap(ObjectPtr object);
ObjectPtr unwrapObject(const QVariant& v);
template <class T>
std::shared_ptr<T> unwrap(const QVariant& v) {
    return std::dynamic_pointer_cast<T>(unwrapObject(v));
}
bool holdsObject(const QVariant& v);

// A callback carried in a dictionary.
class Block : public Object {
public:
    using Fn = std::function<QVariant(const QVariantList&)>;
    explicit Block(Fn fn) : m_fn(std::move(fn)) {}
    QVariant operator()(const QVariantList& args = {}) const { return m_fn ? m_fn(args) : QVariant(); }
private:
    Fn m_fn;
};
QVariant wrapBlock(Block::Fn fn);
std::shared_ptr<Block> unwrapBlock(const QVariant& v);

} // namespace kit

Q_DECLARE_METATYPE(kit::ObjectPtr)
