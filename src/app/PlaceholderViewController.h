#pragma once
// Stands in for a screen whose subsystem is not built yet: shows its class
// name and page id, so every page id of the page list opens something.

#include "PMViewController.h"

namespace app {

class PlaceholderViewController : public PMViewController {
    Q_OBJECT
public:
    explicit PlaceholderViewController(QString className = QStringLiteral("PlaceholderViewController"));

    QString className() const { return m_className; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QString m_className;
};

} // namespace app
