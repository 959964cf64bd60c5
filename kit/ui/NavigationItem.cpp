/*
 * Keeps the bar content of one screen and emits changed() after an edit. Setters store the new
 * value before they emit, so a listener that reads the item back finds the new state. Views and
 * bar items that get replaced are detached at once but deleted later, which lets a caller hand the
 * same view back in.
 */
#include "NavigationItem.h"

#include "kit/foundation/Clock.h"

namespace kit {

NavigationItem::NavigationItem(QObject* parent) : QObject(parent) {}

NavigationItem::~NavigationItem() {
    // A title view that still has a parent widget is left for that parent to delete.
    if (m_titleView && !m_titleView->parentWidget()) delete m_titleView;
}

// A replaced view is deleted later, once no item and no bar holds it (a
// screen may set the same view again).
static void dropLater(QWidget* view, QPointer<NavigationItem> owner) {
    QPointer<QWidget> v(view);
    // By the next turn the view may be gone, have a new parent or be the owner's title view again;
    // it is deleted only if none of these holds.
    kit::async([v, owner] {
        if (!v || v->parentWidget()) return;
        if (owner && owner->titleView() == v) return;
        delete v.data();
    });
}

void NavigationItem::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget* view) {
    if (view == m_titleView) return;
    if (m_titleView) {
        // The old view goes with the item that held it.
        QWidget* old = m_titleView;
        m_titleView = nullptr;
        old->hide();
        old->setParent(nullptr);
        dropLater(old, this);
    }
    m_titleView = view;
    emit changed();
}

void NavigationItem::replace(QPointer<BarButtonItem>& slot, BarButtonItem* item) {
    if (slot == item) return;
    if (slot) {
        BarButtonItem* old = slot;
        slot = nullptr;
        QWidget* v = old->customView();
        // Old and new item may share one custom view; hiding and detaching it then would take it
        // from the new item.
        bool reused = item && item->customView() == v;
        if (v && !reused) {
            v->hide();
            v->setParent(nullptr);
        }
        old->deleteLater();
    }
    slot = item;
    if (item) {
        item->setParent(this);
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed);
    }
    emit changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item) { replace(m_left, item); }
void NavigationItem::setRightBarButtonItem(BarButtonItem* item) { replace(m_right, item); }

void NavigationItem::setHidesBackButton(bool hides) {
    m_hidesBack = hides;
    emit changed();
}

} // namespace kit
