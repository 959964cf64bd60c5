#pragma once
// Base of every screen the page router opens: its page record, the
// parameters its opener handed over, the page its back action opens, the
// appeared flag the router waits on and the pushed flag that tells a fresh
// opening from a screen only revealed again. Gives every screen its
// background, its back button and the clean-up when it leaves.

#include "PageInfo.h"

#include "kit/ui/ViewController.h"

#include <QVariantMap>

namespace app {

class PMViewController : public kit::ViewController {
    Q_OBJECT
public:
    PMViewController();

    PageInfoPtr pageInfo() const { return m_pageInfo; }
    void setPageInfo(PageInfoPtr info) { m_pageInfo = std::move(info); }
    // The opener's dictionary; empty when it handed none. Replaced on
    // every opening.
    QVariantMap& parameters() { return m_parameters; }
    const QVariantMap& parameters() const { return m_parameters; }
    void setParameters(const QVariantMap& parameters) { m_parameters = parameters; }
    QString backPageId() const { return m_backPageId; }
    void setBackPageId(const QString& pageId) { m_backPageId = pageId; }
    bool bDidAppear() const { return m_didAppear; }
    void setBDidAppear(bool appeared) { m_didAppear = appeared; }
    bool isPush() const { return m_isPush; }
    void setIsPush(bool pushed) { m_isPush = pushed; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The back button (30 x 40, left bar item) that runs goBack().
    void setDefaultBackBtn();
    // Wrap a view as the left or right bar item; nullptr removes it.
    void setLeftBarButton(QWidget* view);
    void setRightBarButton(QWidget* view);
    // Ends editing, then the router's back action.
    virtual void goBack();

    static QColor backgroundColor();

private:
    PageInfoPtr m_pageInfo;
    QVariantMap m_parameters;
    QString m_backPageId;
    bool m_didAppear = false;
    bool m_isPush = false;
};

} // namespace app
