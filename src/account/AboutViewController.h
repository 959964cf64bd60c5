#pragma once
// The about page: the application's name and version as the title
// ("<name>v<version>") and the bundled "AboutContent.txt" below it, read off
// the main thread; a missing or unreadable file leaves the text empty. No
// page id leads here: it is registered by name.

#include "app/PMViewController.h"

#include "kit/ui/TextView.h"

#include <QPointer>

class AboutViewController : public app::PMViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;

    kit::TextView* contentTv() const { return m_contentTv; }
    // "AboutContent.txt" as UTF-8; a null text when it cannot be read.
    static QString aboutContent();
    static QString appName();
    static QString appVersion();

private:
    QPointer<kit::TextView> m_contentTv;
};
