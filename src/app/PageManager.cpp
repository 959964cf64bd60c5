#include "PageManager.h"

#include <QSet>
#include <algorithm>

#include "AppHooks.h"
#include "PlaceholderViewController.h"

#include "ui/Theme.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/PropertyList.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/ViewControllerRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <mutex>

namespace app {

namespace {
std::unique_ptr<PageManager>& instance() {
    static std::unique_ptr<PageManager> manager;
    static const bool registered = kit::registerStateReset(kit::StateLayer::Screens, "router", &PageManager::destroyInstance);
    (void)registered;
    return manager;
}

// Guards the instance slot: a caller on another thread (a completion that
// opens a page) never sees it half made or makes a second one.
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

QVariantList readList(const QUrl& url) {
    if (!url.isValid()) return {};
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    std::optional<QVariant> value = kit::PropertyList::fromFile(path);
    if (!value || !kit::isList(*value)) return {};
    return value->toList();
}

QImage tabImage(const QString& name) {
    const kit::Image image = kit::Image::named(name);
    QImage pixels = image.pixels();
    if (!pixels.isNull()) pixels.setDevicePixelRatio(image.scale());
    return pixels;
}

PMViewController* asScreen(const kit::ViewControllerPtr& vc) { return qobject_cast<PMViewController*>(vc.get()); }
} // namespace

PageManager* PageManager::shareInstance() {
    const std::lock_guard<std::mutex> lock(instanceMutex());
    auto& m = instance();
    if (!m) {
        m.reset(new PageManager);
        // The router lives on the main thread whoever asked first.
        if (QCoreApplication* qtApp = QCoreApplication::instance()) m->moveToThread(qtApp->thread());
    }
    return m.get();
}

PageManager* PageManager::existingInstance() {
    const std::lock_guard<std::mutex> lock(instanceMutex());
    return instance().get();
}

void PageManager::destroyInstance() {
    std::unique_ptr<PageManager> old;
    {
        const std::lock_guard<std::mutex> lock(instanceMutex());
        old = std::move(instance());
    }
    // Destroyed outside the lock: its screens may ask for the router as they go.
}

PageManager::PageManager() {
    kit::NotificationCenter::defaultCenter().addObserver(
        kit::Application::didReceiveMemoryWarningNotification(), this,
        [this](const kit::Notification&) { doSomethingForMemoryWarning(); });
}

PageManager::~PageManager() {
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    for (const PMNavigationPtr& nav : std::as_const(m_navigationPool)) {
        if (nav->delegate() == this) nav->setDelegate(nullptr);
    }
    if (m_root && m_root->delegate() == this) m_root->setDelegate(nullptr);
}

std::shared_ptr<kit::TabBarController> PageManager::root() {
    if (!m_root) {
        m_root = std::make_shared<kit::TabBarController>();
        m_root->setTabBarHidden(true);
        m_root->setDelegate(this);
        initConfigInfo();
        initFrame();
    }
    return m_root;
}

void PageManager::initConfigInfo() {
    createDataStackCfg();
    createDataPageCfg();
}

void PageManager::createDataStackCfg() {
    m_dataNaviCfg.clear();
    for (const QVariant& entry : readList(m_naviCfgURL))
        if (kit::isMap(entry)) m_dataNaviCfg << StackInfo::fromDict(entry.toMap());
}

void PageManager::createDataPageCfg() {
    m_dataPageCfg.clear();
    for (const QVariant& entry : readList(m_pageCfgURL)) {
        if (!kit::isMap(entry)) continue;
        PageInfoPtr info = PageInfo::fromDict(entry.toMap());
        // An entry without an id names no page and is left out.
        if (info->ID.isEmpty()) continue;
        m_dataPageCfg.insert(info->ID, info);   // a later entry wins
    }
}

void PageManager::initFrame() {
    QList<kit::ViewControllerPtr> tabStacks;
    int tabItems = 0;
    for (const StackInfoPtr& info : std::as_const(m_dataNaviCfg)) {
        PMNavigationPtr nav = navigationForID(info->ID);
        if (!nav) continue;
        kit::NavigationBar* bar = nav->navigationBar();
        bar->setTitleTextAttributes(m_naviBarTextColor, ui::theme::navigationTitleFont());
        bar->setBackgroundImage(m_naviBarBackImage);
        if (kit::Device::systemVersionInt() < 7) bar->setTintColor(m_naviBarBackColor);
        else bar->setBarTintColor(m_naviBarBackColor);
        nav->setUseMutilLayer(m_useMutilLayer);
        if (info->type == StackTypeTab && !tabStacks.contains(nav)) tabStacks << nav;
        if (!info->tabImageName.isEmpty()) {
            auto* item = new kit::TabBarItem(info->tabName, {}, tabItems++);
            item->setSelectedImage(tabImage(info->tabImageNamePressed));
            item->setImage(tabImage(info->tabImageName));
            item->setTitleTextAttributes(ui::theme::accent(), ui::theme::tabTitleFont(), true);
            item->setTitleTextAttributes(ui::theme::grey(), ui::theme::tabTitleFont(), false);
            nav->setTabBarItem(item);
        }
    }
    if (kit::Device::systemVersionFloat() < 7.0 && tabStacks.size() == 1) {
        if (kit::ViewControllerPtr top = static_cast<PMNavigationController*>(tabStacks.first().get())->topViewController())
            top->setHidesBottomBarWhenPushed(true);
        m_root->setTabBarHidden(true);
    }
    m_root->setViewControllers(tabStacks);
    m_curStack = std::dynamic_pointer_cast<PMNavigationController>(m_root->selectedViewController());
}

kit::ViewControllerPtr PageManager::viewControllerForID(const QString& pageId) {
    if (kit::ViewControllerPtr pooled = m_controllerPool.value(pageId)) return pooled;
    PageInfoPtr info = m_dataPageCfg.value(pageId);
    if (!info || info->className.isEmpty()) return nullptr;
    // A class no subsystem registered yet opens the placeholder screen.
    kit::ViewControllerPtr vc = kit::ViewControllerRegistry::shared().create(info->className);
    if (!vc) {
        vc = std::make_shared<PlaceholderViewController>(info->className);
        vc->setObjectName(info->className);
    }
    if (PMViewController* screen = asScreen(vc)) {
        screen->setPageInfo(info);
        vc->setHidesBottomBarWhenPushed(info->hidesBottomBar);
        m_controllerPool.insert(info->ID, vc);
        noteVisit(info->ID);
    }
    return vc;
}

void PageManager::setRecentScreenLimit(int count) {
    m_recentScreenLimit = std::max(0, count);
    trimPool();
}

void PageManager::noteVisit(const QString& pageId) {
    m_recentVisits.removeOne(pageId);
    m_recentVisits.prepend(pageId);
}

void PageManager::trimPool() {
    QSet<const kit::ViewController*> onStacks;
    for (const PMNavigationPtr& nav : std::as_const(m_navigationPool))
        for (const kit::ViewControllerPtr& vc : nav->viewControllers()) onStacks.insert(vc.get());
    int offStack = 0;
    QStringList kept;
    for (const QString& id : std::as_const(m_recentVisits)) {
        const kit::ViewControllerPtr vc = m_controllerPool.value(id);
        if (!vc) continue;
        if (!onStacks.contains(vc.get()) && ++offStack > m_recentScreenLimit) {
            m_controllerPool.remove(id);
            continue;
        }
        kept << id;
    }
    m_recentVisits = kept;
}

PMNavigationPtr PageManager::navigationForID(const QString& stackId) {
    if (PMNavigationPtr pooled = m_navigationPool.value(stackId)) return pooled;
    StackInfoPtr info = stackInfoWithID(stackId);
    if (!info) return nullptr;
    auto nav = std::make_shared<PMNavigationController>(viewControllerForID(info->rootID));
    nav->setStackInfo(info);
    m_navigationPool.insert(stackId, nav);
    return nav;
}

PageInfoPtr PageManager::pageInfoWithID(const QString& pageId) const { return m_dataPageCfg.value(pageId); }

StackInfoPtr PageManager::stackInfoWithID(const QString& stackId) const {
    for (const StackInfoPtr& info : m_dataNaviCfg)
        if (info->ID == stackId) return info;
    return nullptr;
}

kit::ViewControllerPtr PageManager::topViewController() const {
    return m_curStack ? m_curStack->topViewController() : nullptr;
}

void PageManager::setUseMutilLayer(bool use) {
    for (const PMNavigationPtr& nav : std::as_const(m_navigationPool)) nav->setUseMutilLayer(use);
    m_useMutilLayer = use;
}

int PageManager::typeOf(const PMNavigationPtr& stack) {
    return stack && stack->stackInfo() ? stack->stackInfo()->type : StackTypeNone;
}

bool PageManager::mustWait(std::function<void(PageManager&)> retry) {
    PMViewController* top = m_curStack ? asScreen(m_curStack->topViewController()) : nullptr;
    if (!top || top->bDidAppear()) return false;
    QPointer<PageManager> self(this);
    kit::after(0.1, [self, retry] {
        if (self) retry(*self);
    });
    return true;
}

void PageManager::gotoPage(const QString& pageId) { gotoPage(pageId, QVariantMap(), QString()); }

void PageManager::gotoPage(const QString& pageId, const QVariantMap& params) { gotoPage(pageId, params, QString()); }

void PageManager::gotoPageWithBackPageId(const QString& pageId, const QString& backPageId) {
    gotoPage(pageId, QVariantMap(), backPageId);
}

void PageManager::gotoPage(const QString& pageId, const QVariantMap& params, const QString& backPageId) {
    // Asked for from a screen's guarded work: that screen asks.
    gotoPageFrom(ScreenVisit::actingScreen(), pageId, params, backPageId);
}

void PageManager::gotoBackPage() { gotoBackPageFrom(ScreenVisit::actingScreen()); }

bool PageManager::isOnTop(const PMViewController* screen) const {
    return m_curStack && m_curStack->topViewController().get() == screen;
}

void PageManager::gotoPageFrom(const PMViewController* from, const QString& pageId, const QVariantMap& params,
                               const QString& backPageId) {
    // A screen no longer on top (a second tap, a late timer or reply) moves
    // nothing: the person has gone on.
    if (from && !isOnTop(from)) return;
    QPointer<PMViewController> asker(const_cast<PMViewController*>(from));
    const bool asked = from != nullptr;
    if (mustWait([asker, asked, pageId, params, backPageId](PageManager& m) {
            if (asked && !asker) return;
            m.gotoPageFrom(asker.data(), pageId, params, backPageId);
        }))
        return;
    // The screens shown and revealed act for themselves from here: what they
    // ask for as they appear is theirs, not the asker's, whose visit may end
    // with this very step.
    const ScreenVisit::Acting shown(nullptr);
    kit::ViewControllerPtr vc = viewControllerForID(pageId);
    if (!vc) return;
    PMViewController* screen = asScreen(vc);
    PageInfoPtr info = screen ? screen->pageInfo() : pageInfoWithID(pageId);
    if (!info) return;
    PMNavigationPtr nav = navigationForID(info->stackId);
    if (!nav) return;
    if (screen) {
        screen->setParameters(params);
        screen->setBackPageId(backPageId);
        noteVisit(info->ID);
        // Pushed afresh: whatever it showed before is gone with its reset.
        if (!nav->contains(vc.get())) m_formerScreens.removeAll(screen);
    }
    nav->locateToViewController(vc, nav == m_curStack);
    trimPool();
    nav->setDelegate(this);
    if (kit::PanGestureRecognizer* swipe = nav->interactivePopGestureRecognizer()) {
        swipe->setDelegate(nullptr);
        swipe->setEnabled(false);
    }
    switchStackTo(nav);
}

void PageManager::gotoBackPageFrom(const PMViewController* from) {
    if (from && !isOnTop(from)) return;
    QPointer<PMViewController> asker(const_cast<PMViewController*>(from));
    const bool asked = from != nullptr;
    if (mustWait([asker, asked](PageManager& m) {
            if (asked && !asker) return;
            m.gotoBackPageFrom(asker.data());
        }))
        return;
    const ScreenVisit::Acting revealed(nullptr);
    PMNavigationPtr cur = m_curStack;
    if (!cur) return;
    if (PMViewController* top = asScreen(cur->topViewController()); top && !top->backPageId().isEmpty()) {
        gotoPageFrom(nullptr, top->backPageId(), QVariantMap(), QString());
        return;
    }
    switch (typeOf(cur)) {
    case StackTypeTab:
        if (cur->count() >= 2) cur->popViewController(true);
        break;
    case StackTypeModal:
        if (cur->count() >= 2) {
            cur->popViewController(true);
        } else if (m_root) {
            PMNavigationPtr tab = std::dynamic_pointer_cast<PMNavigationController>(m_root->selectedViewController());
            m_curStack = tab;
            endStackVisits(cur);
            if (tab) tab->dismissViewController(true);
            else m_root->dismissViewController(true);
        }
        break;
    default:
        break;
    }
}

// A modal stack shown again: its screens start visits (the stack kept them
// while it was closed).
void PageManager::beginStackVisits(const PMNavigationPtr& stack) {
    if (!stack) return;
    for (const kit::ViewControllerPtr& vc : stack->viewControllers())
        if (PMViewController* screen = asScreen(vc); screen && !screen->visit().isActive()) screen->beginVisit();
}

// A modal stack closed: its screens' visits end.
void PageManager::endStackVisits(const PMNavigationPtr& stack) {
    if (!stack) return;
    for (const kit::ViewControllerPtr& vc : stack->viewControllers())
        if (PMViewController* screen = asScreen(vc)) screen->endVisit();
}

void PageManager::switchStackTo(PMNavigationPtr target) {
    if (!target || target == m_curStack || !m_root) return;
    const PMNavigationPtr previous = m_curStack;
    const int curType = typeOf(previous);
    const int targetType = typeOf(target);
    if (curType == StackTypeNone || (targetType != StackTypeModal && targetType != StackTypeTab)) return;
    // The stack shown is the current one, and a modal stack shown again has
    // begun its screens' visits, before any of its screens appears: what a
    // screen asks for as it appears is its own and belongs to this visit
    // (the stack being left was still current then, so its top screen owned
    // those requests and cancelled them as its own visit ended).
    m_curStack = target;
    if (targetType == StackTypeModal) {
        beginStackVisits(target);
        if (curType == StackTypeTab) {
            if (PMViewController* top = asScreen(previous->topViewController())) top->setIsPush(false);
            m_root->presentViewController(target, true);
        }
        if (m_root->presentedViewController() != target) {
            endStackVisits(std::dynamic_pointer_cast<PMNavigationController>(m_root->presentedViewController()));
            m_root->dismissViewController(true);
            m_root->presentViewController(target, true);
        }
        return;
    }
    if (curType == StackTypeModal) {
        endStackVisits(previous);
        previous->dismissViewController(true);
    }
    if (m_root->selectedViewController() != target) m_root->setSelectedViewController(target.get());
}

void PageManager::navigationControllerDidShow(kit::NavigationController& nav, kit::ViewController&, bool) {
    if (kit::PanGestureRecognizer* swipe = nav.interactivePopGestureRecognizer())
        swipe->setEnabled(nav.count() > 1);
    // Screens popped off a stack count towards the recent ones from now on.
    trimPool();
}

bool PageManager::tabBarControllerShouldSelect(kit::TabBarController& tabs, kit::ViewController& vc) {
    if (tabs.selectedViewController().get() == &vc) return false;
    auto* nav = qobject_cast<kit::NavigationController*>(&vc);
    if (nav && nav->count() == 0) {
        if (auto& dismiss = AppHooks::dismissProgress()) dismiss();
        if (auto& error = AppHooks::showProgressError()) error(QStringLiteral("该功能正在开发中"), 0.1);
        return false;
    }
    return true;
}

void PageManager::tabBarControllerDidSelect(kit::TabBarController& tabs, kit::ViewController& vc) {
    if (!qobject_cast<PMNavigationController*>(&vc)) return;
    for (const PMNavigationPtr& nav : std::as_const(m_navigationPool))
        if (nav.get() == &vc) m_curStack = nav;
    Q_UNUSED(tabs)
}

void PageManager::accountEnded() {
    m_accountEnded = true;
    // What the screens ask for as their new visits begin is their own.
    const ScreenVisit::Acting none(nullptr);
    for (const PMNavigationPtr& nav : std::as_const(m_navigationPool)) {
        const QList<kit::ViewControllerPtr> screens = nav->viewControllers();
        for (int i = 0; i < screens.size(); ++i) {
            PMViewController* screen = asScreen(screens[i]);
            if (!screen) continue;
            if (screen->visit().isActive()) screen->beginVisit();
            if (i > 0 && !m_formerScreens.contains(screen)) m_formerScreens << screen;
        }
    }
    // Screens off every stack start clean at their next opening (their
    // visits ended as they left); a closed modal stack's screens as it shows.
}

void PageManager::accountBegan(bool otherAccount) {
    const bool resumed = std::exchange(m_accountEnded, false);
    QSet<const kit::ViewController*> onStacks;
    for (const PMNavigationPtr& nav : std::as_const(m_navigationPool))
        for (const kit::ViewControllerPtr& vc : nav->viewControllers()) onStacks.insert(vc.get());
    const bool formerShown = std::any_of(m_formerScreens.cbegin(), m_formerScreens.cend(),
                                         [&](const QPointer<PMViewController>& s) { return s && onStacks.contains(s.data()); });
    m_formerScreens.clear();
    otherAccount = otherAccount && formerShown;
    if (!m_root) return;
    const ScreenVisit::Acting none(nullptr);
    PMNavigationPtr tab = std::dynamic_pointer_cast<PMNavigationController>(m_root->selectedViewController());
    if (!otherAccount) {
        // The same account: the page under the sign-in flow loads again for it.
        if (resumed && tab)
            if (PMViewController* top = asScreen(tab->topViewController())) top->setIsPush(true);
        return;
    }
    // Another account: no screen of the former one is shown again. The
    // stacks go back to their roots while hidden, then the modal stack shown
    // closes over the new roots.
    for (const PMNavigationPtr& nav : std::as_const(m_navigationPool)) {
        nav->popToRootViewController(false);
        if (typeOf(nav) != StackTypeTab) continue;
        // A root drawn for the new account, loading as on a fresh opening.
        if (PMViewController* root = asScreen(nav->topViewController())) {
            root->beginVisit();
            root->setIsPush(true);
        }
    }
    if (typeOf(m_curStack) == StackTypeModal && tab) {
        const PMNavigationPtr modal = m_curStack;
        m_curStack = tab;
        endStackVisits(modal);
        tab->dismissViewController(false);
    }
    if (tab && m_curStack != tab) m_curStack = tab;
    trimPool();
}

void PageManager::doSomethingForMemoryWarning() {
    m_controllerPool.clear();
    for (const PMNavigationPtr& nav : std::as_const(m_navigationPool))
        if (nav != m_curStack) nav->popToRootViewController(false);
    for (const PMNavigationPtr& nav : std::as_const(m_navigationPool)) {
        for (const kit::ViewControllerPtr& vc : nav->viewControllers()) {
            PMViewController* screen = asScreen(vc);
            if (screen && screen->pageInfo()) m_controllerPool.insert(screen->pageInfo()->ID, vc);
        }
    }
    // Only screens on a stack are left; the recent order holds for them.
    QStringList recent;
    for (const QString& id : std::as_const(m_recentVisits))
        if (m_controllerPool.contains(id)) recent << id;
    for (auto it = m_controllerPool.cbegin(); it != m_controllerPool.cend(); ++it)
        if (!recent.contains(it.key())) recent << it.key();
    m_recentVisits = recent;
}

} // namespace app
