#pragma once
// Base of every reply model: built from a reply dictionary, travels by
// reference inside dictionaries and lists. Models kept on the device also
// write themselves into keyed archives (className and encode).

#include "kit/foundation/Coding.h"
#include "kit/foundation/Value.h"

#include <QVariantMap>
#include <functional>
#include <memory>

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

} // namespace net
