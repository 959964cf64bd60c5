#pragma once
// Tabs of screens (usually navigation stacks) with a tab bar that can be
// hidden. Selection in code sends no delegate calls; a tap on the bar asks
// the delegate's should-select, selects, then tells its did-select. A
// switch while on screen sends the old tab's top will/did-disappear and the
// new one's will/did-appear (did- on the next turn).

#include "ViewController.h"

namespace kit {

class TabBar;
class TabBarControllerDelegate;

class TabBarController : public ViewController {
    Q_OBJECT
public:
    TabBarController();
    ~TabBarController() override;

    QList<ViewControllerPtr> viewControllers() const { return m_tabs; }
    void setViewControllers(const QList<ViewControllerPtr>& controllers);

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewControllerPtr selectedViewController() const;
    void setSelectedViewController(ViewController* controller);

    TabBar* tabBar();
    bool isTabBarHidden() const { return m_tabBarHidden; }
    void setTabBarHidden(bool hidden);

    TabBarControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(TabBarControllerDelegate* delegate) { m_delegate = delegate; }

    // A user's tap on the tab at `index` (the tab bar calls it; tests may).
    void userDidTapTab(int index);

    // The children's tab items changed.
    void tabBarItemsChanged();

    QList<ViewController*> childrenForAppearance() const override;
    void loadView() override;

protected:
    void layoutChildViews() override;

private:
    void select(int index);
    void placeSelected();

    QList<ViewControllerPtr> m_tabs;
    int m_selected = -1;
    TabBar* m_tabBar = nullptr;
    bool m_tabBarHidden = false;
    TabBarControllerDelegate* m_delegate = nullptr;
};

} // namespace kit
