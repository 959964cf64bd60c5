#include "BarButtonItem.h"

#include <QVariant>

namespace kit {

namespace {
const char* const kOwner = "kitBarItemOwner";

void claim(QWidget* view, BarButtonItem* item) {
    if (view) view->setProperty(kOwner, QVariant::fromValue(static_cast<QObject*>(item)));
}

// A view is deleted with the last item that claimed it, unless a bar or
// another view holds it.
void release(QWidget* view, BarButtonItem* item) {
    if (!view || view->parentWidget()) return;
    if (view->property(kOwner).value<QObject*>() == item) delete view;
}
} // namespace

BarButtonItem::BarButtonItem(QWidget* customView, QObject* parent) : QObject(parent), m_view(customView) {
    claim(customView, this);
}

BarButtonItem::~BarButtonItem() { release(m_view, this); }

void BarButtonItem::setCustomView(QWidget* view) {
    if (view == m_view) return;
    QWidget* old = m_view;
    m_view = view;
    claim(view, this);
    release(old, this);
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (m_view) m_view->setEnabled(enabled);
    emit changed();
}

} // namespace kit
