#pragma once
// Base of the models built from answer bodies: the common fields of an answer
// and the key-to-field fill that every model uses.

#include "kit/foundation/Value.h"

#include <QString>
#include <QVariant>
#include <memory>

class NBResponse : public kit::Object {
public:
    // A new model of the given class filled from `dict`.
    template <class T>
    static std::shared_ptr<T> modelObjectWithDict(const QVariant& dict) {
        auto model = std::make_shared<T>();
        model->parseWithDictKeys(dict);
        return model;
    }

    // For each key of a dictionary: null values are skipped, "id" fills
    // `recordId`, every other key the field of its own name; keys without a
    // field are ignored. Anything but a dictionary changes nothing.
    void parseWithDictKeys(const QVariant& dict);

    bool f = false;
    QString t;
    QString msg;
    QString errorMsg;

protected:
    // Sets the field named `key`; true when there is one.
    virtual bool setValueForKey(const QString& key, const QVariant& value);

    // Readings used by the fills.
    static QString textOf(const QVariant& value);
    static quint64 unsigned64Of(const QVariant& value);
    // A text holding JSON is parsed (fragments too); other values come back
    // as they are; text that does not parse gives an invalid value.
    static QVariant parsedIfText(const QVariant& value);
};
