#pragma once
// What a screen shows in the navigation bar while it tops its stack: a
// title (or a title view in its place) and left and right items.

#include "BarButtonItem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace kit {

class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(QObject* parent = nullptr);
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    // A view shown in place of the title; the item owns it.
    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);

    // Items; nullptr removes. The navigation item takes ownership.
    BarButtonItem* leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(BarButtonItem* item);
    BarButtonItem* rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(BarButtonItem* item);

    bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool hides);

signals:
    void changed();

private:
    void replace(QPointer<BarButtonItem>& slot, BarButtonItem* item);

    QString m_title;
    QPointer<QWidget> m_titleView;
    QPointer<BarButtonItem> m_left;
    QPointer<BarButtonItem> m_right;
    bool m_hidesBack = false;
};

} // namespace kit
