#pragma once
// Reading replies: the null test and the extraction of a list of models.

#include "ModelBase.h"

#include <QVariant>
#include <QVariantList>

namespace net {

class DataTools {
public:
    // True for absent and for JSON null only; an empty text is not empty here.
    static bool isEmpty(const QVariant& value);
    // The elements under `key` of a dictionary reply, each dictionary made
    // into a model (others skipped); an invalid QVariant when the reply is not
    // a dictionary or the key holds no array.
    static QVariant extractList(const QVariant& reply, const ModelFactory& itemClass, const QString& key);
    template <class T>
    static QVariant extractList(const QVariant& reply, const QString& key) {
        return extractList(reply, modelFactory<T>(), key);
    }
    // The models of a list made by extractList.
    template <class T>
    static QList<std::shared_ptr<T>> models(const QVariant& list) {
        return modelsOf<T>(list);
    }
};

} // namespace net
