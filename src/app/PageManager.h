#pragma once
// The page router every screen goes through. Screens ask for a page by id
// (with a parameters dictionary and the page their back action opens); the
// router knows every page and stack from the two bundle lists, creates each
// screen once by its class name (kit::ViewControllerRegistry; a class no
// subsystem registered opens PlaceholderViewController) and keeps it, keeps one navigation stack
// per stack id, moves within a stack by push or pop and switches between
// the hidden tab bar's stacks and the modal stacks presented over it.

#include "PMNavigationController.h"
#include "PMViewController.h"
#include "PageInfo.h"
#include "StackInfo.h"

#include "kit/ui/NavigationControllerDelegate.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TabBarControllerDelegate.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

namespace app {

using PMNavigationPtr = std::shared_ptr<PMNavigationController>;

class PageManager : public QObject,
                    public kit::NavigationControllerDelegate,
                    public kit::TabBarControllerDelegate {
    Q_OBJECT
public:
    // Safe from any thread; the router itself is used on the main thread.
    static PageManager* shareInstance();
    // Drops the router and everything it holds: at the end of the run,
    // while the widgets' application still exists, and between tests.
    static void destroyInstance();
    static void resetForTesting() { destroyInstance(); }
    // The router when it exists, else nullptr (never makes one).
    static PageManager* existingInstance();

    ~PageManager() override;

    // The tab-bar controller, the window's root; reads both lists and
    // builds every stack on the first call.
    std::shared_ptr<kit::TabBarController> root();

    void gotoPage(const QString& pageId);
    void gotoPage(const QString& pageId, const QVariantMap& params);
    void gotoPageWithBackPageId(const QString& pageId, const QString& backPageId);
    void gotoPage(const QString& pageId, const QVariantMap& params, const QString& backPageId);
    void gotoBackPage();
    // The same asked for by a screen: nothing happens unless `from` is on top
    // of the shown stack (also when the change has to wait for the top to
    // appear). The plain calls above ask for the screen whose visit's work
    // runs now, if any (ScreenVisit::actingScreen), else for nobody.
    void gotoPageFrom(const PMViewController* from, const QString& pageId, const QVariantMap& params = {},
                      const QString& backPageId = {});
    void gotoBackPageFrom(const PMViewController* from);
    // `screen` is the top of the shown stack.
    bool isOnTop(const PMViewController* screen) const;

    kit::ViewControllerPtr viewControllerForID(const QString& pageId);
    PMNavigationPtr navigationForID(const QString& stackId);
    PageInfoPtr pageInfoWithID(const QString& pageId) const;
    StackInfoPtr stackInfoWithID(const QString& stackId) const;
    void switchStackTo(PMNavigationPtr stack);

    PMNavigationPtr curStack() const { return m_curStack; }
    // The screen on top of the current stack.
    kit::ViewControllerPtr topViewController() const;

    bool useMutilLayer() const { return m_useMutilLayer; }
    void setUseMutilLayer(bool use);

    QUrl naviCfgURL() const { return m_naviCfgURL; }
    void setNaviCfgURL(const QUrl& url) { m_naviCfgURL = url; }
    QUrl pageCfgURL() const { return m_pageCfgURL; }
    void setPageCfgURL(const QUrl& url) { m_pageCfgURL = url; }
    QColor naviBarTextColor() const { return m_naviBarTextColor; }
    void setNaviBarTextColor(const QColor& color) { m_naviBarTextColor = color; }
    QImage naviBarBackImage() const { return m_naviBarBackImage; }
    void setNaviBarBackImage(const QImage& image) { m_naviBarBackImage = image; }
    QColor naviBarBackColor() const { return m_naviBarBackColor; }
    void setNaviBarBackColor(const QColor& color) { m_naviBarBackColor = color; }
    QImage tabBarBackImage() const { return m_tabBarBackImage; }
    void setTabBarBackImage(const QImage& image) { m_tabBarBackImage = image; }

    // Registries, in file order for the stacks.
    QList<StackInfoPtr> dataNaviCfg() const { return m_dataNaviCfg; }
    QHash<QString, PageInfoPtr> dataPageCfg() const { return m_dataPageCfg; }
    QHash<QString, kit::ViewControllerPtr> controllerPool() const { return m_controllerPool; }
    QHash<QString, PMNavigationPtr> navigationPool() const { return m_navigationPool; }

    // Navigation and tab delegates.
    void navigationControllerDidShow(kit::NavigationController& nav, kit::ViewController& vc, bool animated) override;
    bool tabBarControllerShouldSelect(kit::TabBarController& tabs, kit::ViewController& vc) override;
    void tabBarControllerDidSelect(kit::TabBarController& tabs, kit::ViewController& vc) override;

    // ---- account changes (the session's account hooks call these) ----
    // What the screens keep belongs to the account signed in when they
    // showed it. A session ended (a sign-out, the back-end's -2 or -6,
    // another account signing in over it): every screen on a shown stack
    // starts a new visit, so its reset runs and nothing the former visits
    // started (a reply, a timer, a notice) acts any more.
    void accountEnded();
    // Someone signed in. `otherAccount` (not the account whose screens are
    // kept) while a screen of the former account is still on a stack: every
    // stack goes back to its root, a modal stack shown closes and the roots
    // load as on a fresh opening, before the new account sees anything.
    // (Screens opened afresh since the session ended are nobody's: a person
    // signed out who signs in on the way goes back to the page that asked.)
    // The same account again after its session ended: the page it came from
    // loads afresh when it shows again.
    void accountBegan(bool otherAccount);

    // On the memory-warning notice: keep only the screens still on a stack.
    void doSomethingForMemoryWarning();

    // Besides the screens on the stacks, the pool keeps this many screens
    // that are off every stack, the ones visited last; an older one is
    // dropped and built afresh on its next visit (default 8).
    int recentScreenLimit() const { return m_recentScreenLimit; }
    void setRecentScreenLimit(int count);

private:
    PageManager();
    void initConfigInfo();
    void createDataStackCfg();
    void createDataPageCfg();
    void initFrame();
    // True (and the call scheduled again 0.1 s later) while the current
    // stack's top screen has not appeared.
    bool mustWait(std::function<void(PageManager&)> retry);
    static int typeOf(const PMNavigationPtr& stack);
    void beginStackVisits(const PMNavigationPtr& stack);
    void endStackVisits(const PMNavigationPtr& stack);
    // Marks a page as visited now.
    void noteVisit(const QString& pageId);
    // Drops the pooled screens off every stack beyond the recent ones.
    void trimPool();

    QHash<QString, PageInfoPtr> m_dataPageCfg;
    QList<StackInfoPtr> m_dataNaviCfg;
    QHash<QString, kit::ViewControllerPtr> m_controllerPool;
    QHash<QString, PMNavigationPtr> m_navigationPool;
    QStringList m_recentVisits;   // pooled page ids, visited last first
    int m_recentScreenLimit = 8;
    bool m_accountEnded = false;   // a session ended since the last sign-in
    // The screens above a root that were on a stack when the last session
    // ended and have not been opened afresh since: what the former account
    // may still see of itself.
    QList<QPointer<PMViewController>> m_formerScreens;
    PMNavigationPtr m_curStack;
    bool m_useMutilLayer = false;
    QUrl m_naviCfgURL;
    QUrl m_pageCfgURL;
    std::shared_ptr<kit::TabBarController> m_root;
    QColor m_naviBarTextColor = Qt::white;
    QImage m_naviBarBackImage;
    QColor m_naviBarBackColor;
    QImage m_tabBarBackImage;
};

} // namespace app
