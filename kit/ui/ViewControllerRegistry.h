#pragma once
// Screen classes by name: factories keyed by class name, so screens can be
// created from configuration. A later registration under a name replaces
// the earlier one; an unknown name creates nothing.

#include "ViewController.h"

#include <QHash>
#include <QStringList>
#include <functional>

namespace kit {

class ViewControllerRegistry {
public:
    using Factory = std::function<ViewControllerPtr()>;

    static ViewControllerRegistry& shared();

    void registerClass(const QString& className, Factory factory);
    template <class T>
    void registerClass(const QString& className) {
        registerClass(className, [] { return std::make_shared<T>(); });
    }
    bool contains(const QString& className) const { return m_factories.contains(className); }
    // A new instance (with the class name as its object name), or nullptr.
    ViewControllerPtr create(const QString& className) const;
    QStringList classNames() const;
    void clear();

private:
    QHash<QString, Factory> m_factories;
};

} // namespace kit
