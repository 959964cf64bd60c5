#pragma once
// Base of every reply model: built from a reply dictionary, travels by
// reference inside dictionaries and lists. Models kept on the device also
// write themselves into keyed archives (className and encode).
//
// A model is always made from a reply with makeModel<T>(dict); its
// initWithDict calls the base first and copies the keys it knows with
// copyPresent, which leaves a field as it is when the key is absent or null:
//
//     void Doctor::initWithDict(const QVariantMap& dict) {
//         net::ModelBase::initWithDict(dict);
//         net::copyPresent(dict, "doctorId", ID);
//     }
//
// Header only, on kit alone: the record libraries below the core use it.

#include "kit/foundation/Coding.h"
#include "kit/foundation/Value.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <type_traits>

namespace net {

class ModelBase : public kit::Coding {
public:
    ModelBase() = default;
    ~ModelBase() override = default;
    // Models override this, call the base first and copy the keys they know.
    virtual void initWithDict(const QVariantMap& dict) { (void)dict; }

    // Archiving: models that are kept override both.
    QString className() const override { return QStringLiteral("ModelBase"); }
    void encode(kit::KeyedArchiver& archiver) const override { (void)archiver; }
};

using ModelPtr = std::shared_ptr<ModelBase>;
// Makes a model of one class from a dictionary (the item class of a list).
using ModelFactory = std::function<ModelPtr(const QVariantMap&)>;

// A reply holds a value: neither absent nor JSON null (an empty text counts).
inline bool isPresent(const QVariant& value) { return !kit::isAbsent(value) && !kit::isNull(value); }

// Copies the value under `key` into `field` when present, read with the
// platform's readings for the field's type (a QVariant takes it as it is);
// returns whether it did.
template <class T>
bool copyPresent(const QVariantMap& dict, const char* key, T& field) {
    const QVariant value = dict.value(QLatin1String(key));
    if (!isPresent(value)) return false;
    if constexpr (std::is_same_v<T, QVariant>) field = value;
    else if constexpr (std::is_same_v<T, QString>) field = kit::stringValue(value);
    else if constexpr (std::is_same_v<T, bool>) field = kit::boolValue(value);
    else if constexpr (std::is_same_v<T, int>) field = kit::intValue(value);
    else if constexpr (std::is_same_v<T, qint64>) field = kit::longLongValue(value);
    else if constexpr (std::is_same_v<T, double>) field = kit::doubleValue(value);
    else static_assert(std::is_same_v<T, QVariant>, "copyPresent: give a reading for this field type");
    return true;
}

// The same with an explicit reading (e.g. an integer value stored unsigned).
template <class T, class Read>
bool copyPresent(const QVariantMap& dict, const char* key, T& field, Read read) {
    const QVariant value = dict.value(QLatin1String(key));
    if (!isPresent(value)) return false;
    field = T(read(value));
    return true;
}

template <class T>
std::shared_ptr<T> makeModel(const QVariantMap& dict) {
    auto model = std::make_shared<T>();
    model->initWithDict(dict);
    return model;
}

template <class T>
ModelFactory modelFactory() {
    return [](const QVariantMap& dict) -> ModelPtr { return makeModel<T>(dict); };
}

// The models of an array value (a reply's list under a key), each
// dictionary element made by `item` and wrapped, other elements skipped; an
// invalid QVariant when the value is not an array (an empty array gives an
// empty list). The reading of a list field:
//
//     net::copyPresent(dict, "teamList", teamList, net::modelList<ExpertTeam>);
inline QVariant makeModelList(const QVariant& value, const ModelFactory& item) {
    if (!isPresent(value) || !kit::isList(value)) return {};
    QVariantList out;
    for (const QVariant& element : value.toList())
        if (kit::isMap(element)) out.append(kit::wrap(item(element.toMap())));
    return out;
}

template <class T>
QVariant modelList(const QVariant& value) {
    return makeModelList(value, modelFactory<T>());
}

// The models of a list made by makeModelList, of class T.
template <class T>
QList<std::shared_ptr<T>> modelsOf(const QVariant& list) {
    QList<std::shared_ptr<T>> out;
    for (const QVariant& v : list.toList())
        if (auto m = kit::unwrap<T>(v)) out.append(m);
    return out;
}

} // namespace net
