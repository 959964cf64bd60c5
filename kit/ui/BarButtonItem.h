#pragma once
// An item of a navigation bar: here always a custom view, which the bar
// places and shows. The item owns the view until the bar takes it.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kit {

class BarButtonItem : public QObject {
    Q_OBJECT
public:
    explicit BarButtonItem(QWidget* customView, QObject* parent = nullptr);
    ~BarButtonItem() override;

    QWidget* customView() const { return m_view; }
    void setCustomView(QWidget* view);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void changed();

private:
    QPointer<QWidget> m_view;
    bool m_enabled = true;
};

} // namespace kit
