/*
 * Keeps one process-wide table of screen factories, filled by registerClass() and read by
 * create(), which keeps no reference to what it makes.
 */
#include "ViewControllerRegistry.h"

#include <algorithm>

namespace kit {

ViewControllerRegistry& ViewControllerRegistry::shared() {
    static ViewControllerRegistry registry;
    return registry;
}

void ViewControllerRegistry::registerClass(const QString& className, Factory factory) {
    // An empty factory is turned away here because create() calls whatever it finds, and calling
    // an empty std::function throws.
    if (className.isEmpty() || !factory) return;
    m_factories.insert(className, std::move(factory));
}

ViewControllerPtr ViewControllerRegistry::create(const QString& className) const {
    auto it = m_factories.constFind(className);
    if (it == m_factories.constEnd()) return nullptr;
    ViewControllerPtr vc = (*it)();
    // A name the factory has already set wins.
    if (vc && vc->objectName().isEmpty()) vc->setObjectName(className);
    return vc;
}

QStringList ViewControllerRegistry::classNames() const {
    QStringList names = m_factories.keys();
    // QHash keys come in no fixed order; sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void ViewControllerRegistry::clear() { m_factories.clear(); }

} // namespace kit
