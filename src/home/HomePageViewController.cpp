#include "HomePageViewController.h"

#include "BranchManage.h"
#include "GetLoopImagesTask.h"
#include "HomeExpandView.h"
#include "HomeLoginView.h"
#include "HomeTileView.h"
#include "Hospital.h"
#include "HospitalTask.h"

#include "app/PageManager.h"
#include "app/PageInfo.h"
#include "app/PlaceholderViewController.h"
#include "net/GetProfileTask.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"
#include "push/NBAdapter.h"
#include "push/NBPush.h"
#include "push/NubixPushManager.h"
#include "push/PushSession.h"
#include "session/OrderInfoManager.h"
#include "session/Profile.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "ui/VTAlertView.h"
#include "util/StrUtils.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/StartGate.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TextMeasurer.h"

namespace home {

namespace {

constexpr int kCampusTagBase = 100;
constexpr int kCampusMarkTag = 111;
// The background's pattern tile, used with its file's pixels as they are.
const QString kBackgroundPattern = QStringLiteral("home_bg@2x.png");

QString ownPageId(const app::PMViewController& vc) {
    return vc.pageInfo() ? vc.pageInfo()->ID : QStringLiteral("S10000");
}

// The seven tiles: title, picture, pressed picture, page.
QList<HomeBtnInfo> homeTiles() {
    return {
        {QStringLiteral("预约挂号"), QStringLiteral("icon_kvtm.png"), QStringLiteral("icon_kvtm_press.png"), QStringLiteral("S10002")},
        {QStringLiteral("排队候诊"), QStringLiteral("icon_ywhzzwj.png"), QStringLiteral("icon_ywhzzwj.png"), QStringLiteral("S40004")},
        {QStringLiteral("医院导航"), QStringLiteral("icon_yydh.png"), QStringLiteral("icon_yydh_press.png"), QStringLiteral("S10006")},
        {QStringLiteral("门诊排班"), QStringLiteral("icon_ksys.png"), QStringLiteral("icon_ksys_press.png"), QStringLiteral("S100020000")},
        {QStringLiteral("健康自测"), QStringLiteral("icon_znfz.png"), QStringLiteral("icon_znfz_press.png"), QStringLiteral("S10058")},
        {QStringLiteral("健康资讯"), QStringLiteral("icon_jkzx.png"), QStringLiteral("icon_jkzx_press.png"), QStringLiteral("S10034")},
        {QStringLiteral("取报告单"), QStringLiteral("icon_qbgdzwj.png"), QStringLiteral("icon_qbgdzwj.png"), QStringLiteral("S10053")},
    };
}

} // namespace

HomePageViewController::FirstPictures HomePageViewController::firstPictures() {
    FirstPictures out;
    out.forScreen << QStringLiteral("icon_search.png");
    out.asFiled << kBackgroundPattern;
    for (const HomeBtnInfo& tile : homeTiles()) {
        out.forScreen << tile.imageName;
        if (tile.imageNamePress != tile.imageName) out.forScreen << tile.imageNamePress;
    }
    for (int i = 0; i < 3; ++i) out.forScreen << HomeExpandView::arrowPictureName(i);
    // The campus buttons' marks, drawn as soon as the campus list comes.
    out.forScreen << QStringLiteral("home_rb_unchecked.png") << QStringLiteral("home_rb_checked.png");
    return out;
}

HomePageViewController::HomePageViewController() {
    m_tiles = homeTiles();

    // Notices may come from any thread (the push client posts on its own
    // queue): each handler moves to the main queue first, in posting order,
    // and does nothing once the page is gone. The token is taken here, on the
    // main thread; its copies may travel. On the main queue the work runs in
    // the page's visit, so the requests it makes are the page's.
    const kit::Lifetime::Token alive = lifetime().token();
    auto onMain = [alive, this](std::function<void(HomePageViewController&)> fn) {
        return [alive, this, fn](const kit::Notification&) {
            kit::async([alive, this, fn] {
                if (alive) visit().guard([this, &fn] { fn(*this); })();
            });
        };
    };
    auto& center = kit::NotificationCenter::defaultCenter();
    auto observe = [&](const QString& name, kit::NotificationCenter::Handler handler) {
        m_observers.emplace_back(center.addObserver(name, std::move(handler)));
    };
    observe(QStringLiteral("LoginSuccessfullyNotification"), onMain([](HomePageViewController& p) { p.loginStatusHasChanged(); }));
    observe(QStringLiteral("LoginOutSuccessfullyNotification"), onMain([](HomePageViewController& p) { p.loginStatusHasChanged(); }));
    observe(QStringLiteral("reloadProfile"), onMain([](HomePageViewController& p) { p.loadProfile(); }));
    observe(QStringLiteral("changeBranch"), onMain([](HomePageViewController& p) { p.changeBranch(); }));
    observe(NubixPushManager::notifyNotification(), [alive, this](const kit::Notification& n) {
        kit::async([alive, this, n] {
            if (alive) visit().guard([this, &n] { getPushMessage(n); })();
        });
    });
}

HomePageViewController::~HomePageViewController() {
    m_observers.clear();
    cancelCampusRetry();
    if (m_scrollView) m_scrollView->setDelegate(nullptr);
    if (m_loopImgView) m_loopImgView->setDelegate(nullptr);
    // The arrow and the login area may be out of the view tree just now.
    if (m_expandView && !m_expandView->parentWidget()) delete m_expandView.data();
    if (m_loginView && !m_loginView->parentWidget()) delete m_loginView.data();
}

// ---- building the page ----

void HomePageViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    initSubviews();
    loginStatusHasChanged();
    // The push stream (its queue and network thread) once the first frame is up.
    kit::startgate::afterFirstFrame(lifetime().guard([] { NBAdapter::sharedInstance()->setupNBStream(); }));
}

void HomePageViewController::initSubviews() {
    setHidesBottomBarWhenPushed(true);
    m_meButton = new kit::Button(QRectF(0, 0, 18, 18));
    m_meButton->setObjectName(QStringLiteral("homeMeButton"));
    m_meButton->setImage(kit::Image::named(QStringLiteral("icon_search.png"), kit::Image::displayPixelsPerPoint()));
    m_meButton->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { meButtonClick(); }));
    setRightBarButton(m_meButton);
    view()->setBackgroundPattern(kit::Image::named(kBackgroundPattern).pixels());
    initHomeTiles();
}

void HomePageViewController::initHomeTiles() {
    const double W = view()->frame().width();
    const double H = view()->frame().height();
    constexpr double top = ui::theme::kTopBarHeight;
    m_scrollView = new kit::ScrollView(QRectF(0, top, W, H - top), view());
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setBounces(false);
    m_scrollView->setDelegate(this);

    m_bannerView = new kit::View(QRectF(0, 0, m_scrollView->frame().width(), kBannerHeight));
    m_scrollView->addSubview(m_bannerView);
    m_loopImgView = new LoopImgView(QRectF(0, 0, m_bannerView->frame().width(), kBannerHeight), m_bannerView);
    m_loopImgView->setBanners({});
    m_loopImgView->setDelegate(this);

    m_homeView = new HomeTileView(W, m_tiles);
    const QList<kit::Button*> buttons = m_homeView->buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setTag(i);
        buttons[i]->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this, i] { homeBtnClicked(i); }));
    }
    m_homeView->setFrame(QRectF(QPointF(0, kBannerHeight), m_homeView->frame().size()));
    m_scrollView->addSubview(m_homeView);
    m_scrollView->setContentSize(QSizeF(W, kBannerHeight + m_homeView->frame().height()));

    m_expandView = new HomeExpandView(QRectF(0, 0, 75, 31));
    m_expandView->setCenter(QPointF(W / 2, m_scrollView->frame().bottom() - 15.5));
    view()->addSubview(m_expandView);
}

QWidget* HomePageViewController::navigationTitleView() {
    if (m_navigationTitleView) return m_navigationTitleView;
    // Narrower than the bar, so the bar's buttons at both ends stay tappable.
    auto* titleView = new kit::View(QRectF(0, 0, view()->frame().width() - 120, 42));
    titleView->setObjectName(QStringLiteral("homeTitleView"));
    const QStringList lines{QStringLiteral("澄川大学附属妇幼医院"), QStringLiteral("澄川市栎园妇幼医院")};
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new kit::Label(QRectF(0, 21 * i, titleView->frame().width(), 21), titleView);
        label->setText(lines[i]);
        label->setTextColor(Qt::white);
        label->setFont(ui::theme::detailFont());
        label->setTextAlignment(Qt::AlignCenter);
    }
    m_navigationTitleView = titleView;
    return titleView;
}

// ---- appearing ----

void HomePageViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    navigationItem()->setTitleView(navigationTitleView());
    BranchManage& branches = BranchManage::shareInstance();
    if (BranchPtr selected = branches.selectedBranch()) {
        net::VantoroHttpClientNew::shareClient().httpHeaders().insert(QStringLiteral("hospital"), selected->flag);
        net::VantoroHttpClient::shareClient().httpHeaders().insert(QStringLiteral("hospital"), selected->flag);
    }
    getLoopImages();
    getHospitalListNew();
    checkLogin();
    session::OrderInfoManager::shareManager()->clear();
}

void HomePageViewController::viewWillDisappear(bool animated) {
    // The home page leaves the requests of the main clients and the progress
    // view alone when it goes: no base duty here.
    kit::ViewController::viewWillDisappear(animated);
}

void HomePageViewController::viewDidDisappear(bool animated) { app::PMViewController::viewDidDisappear(animated); }

// ---- tiles and buttons ----

void HomePageViewController::homeBtnClicked(int tag) {
    if (tag < 0 || tag >= m_tiles.size()) return;
    const QString target = m_tiles[tag].targetPageId;
    if (target.isEmpty()) {
        ui::MixProgressHUD::dismiss();
        ui::MixProgressHUD::showError(QStringLiteral("该功能正在开发中"), 0.3);
        return;
    }
    session::UserCenter& center = session::UserCenter::shareCenter();
    const auto profile = center.profile();
    const int verified = profile ? kit::intValue(profile->isRealNameVerify) : 0;
    if (target == QLatin1String("S10002") || target == QLatin1String("S10030")) {
        const int type = target == QLatin1String("S10002") ? 1 : 2;
        session::OrderInfoManager::shareManager()->clear();
        session::OrderInfoManager::shareManager()->orderType = type;
        gotoPage(target, QVariantMap{{QStringLiteral("curOrderType"), type}});
        return;
    }
    if (target == QLatin1String("S40004") || target == QLatin1String("S10053")) {
        const bool queue = target == QLatin1String("S40004");
        if (!center.isLogined()) {
            gotoPage(QStringLiteral("S10017"));
        } else if (verified == 1) {
            gotoPage(QStringLiteral("S300111"),
                     QVariantMap{{QStringLiteral("nextPageId"), queue ? QStringLiteral("S40004") : QStringLiteral("S300114")},
                                        {QStringLiteral("fromPageName"), queue ? QStringLiteral("排队候诊") : QStringLiteral("取报告单")}});
        } else if (queue) {
            // After the real-name check the queue's road goes on as a
            // verified account's does: the card check, then the queue.
            gotoPage(QStringLiteral("S30019"),
                     QVariantMap{{QStringLiteral("nextPageId"), QStringLiteral("S300111")},
                                 {QStringLiteral("nextPageParams"),
                                  QVariantMap{{QStringLiteral("nextPageId"), QStringLiteral("S40004")},
                                              {QStringLiteral("fromPageName"), QStringLiteral("排队候诊")}}}});
        } else {
            gotoPage(QStringLiteral("S30019"), QVariantMap{{QStringLiteral("nextPageId"), target}});
        }
        return;
    }
    gotoPage(target);
}

void HomePageViewController::meButtonClick() { gotoPage(QStringLiteral("S10054"), {}, ownPageId(*this)); }

void HomePageViewController::registerBtnClicked() { gotoPage(QStringLiteral("S10018"), {}, ownPageId(*this)); }

void HomePageViewController::loginBtnClicked() {
    gotoPage(session::UserCenter::shareCenter().isLogined() ? QStringLiteral("S30002") : QStringLiteral("S10017"));
}

// ---- banners ----

void HomePageViewController::getLoopImages() {
    const BranchPtr selected = BranchManage::shareInstance().selectedBranch();
    const QString key = selected && !selected->flag.isNull() ? selected->flag : QString(QLatin1String(""));
    if (!m_bannerTags.contains(key)) m_bannerTags.insert(key, int(m_bannerTags.size()) + 1);
    const int tag = m_bannerTags.value(key);
    const QList<LoopImagePtr> cached = m_banners.value(key);
    if (!cached.isEmpty()) {
        if (m_loopImgView && m_loopImgView->branchtag() != tag) {
            m_loopImgView->setBanners(cached);
            m_loopImgView->setBranchtag(tag);
        }
        return;
    }
    std::unique_ptr<GetLoopImagesTask>& task = m_getLoopImagesTasks[key];
    if (!task) task = std::make_unique<GetLoopImagesTask>();
    task->startTaskWithParams({}, visit().guard([this, key, tag](const net::ResultPtr& result, const QVariant& data) {
        if (net::Result::codeOf(result) != 0 || net::Result::flagOf(result) != 0) return;
        QList<LoopImagePtr> banners;
        for (const QVariant& item : data.toList())
            if (auto banner = kit::unwrap<LoopImage>(item)) banners.append(banner);
        m_banners.insert(key, banners);
        // A reply for a campus that is no longer chosen is only kept.
        const BranchPtr now = BranchManage::shareInstance().selectedBranch();
        const QString nowKey = now && !now->flag.isNull() ? now->flag : QString(QLatin1String(""));
        if (!m_loopImgView) return;
        if (nowKey != key) {
            // The first start's banners (asked for before a campus was
            // chosen) stand in on an empty strip while the chosen campus's
            // own are on their way; the campus's reply then replaces them,
            // or leaves them running when it brings the same ones.
            const bool standIn = key.isEmpty() && !banners.isEmpty() && !m_banners.contains(nowKey) &&
                                 m_loopImgView->bannerArr().isEmpty();
            if (!standIn) return;
        }
        // The same banners already showing (the first start's list, asked for
        // before a campus was chosen) are left running as they are.
        auto same = [](const QList<LoopImagePtr>& a, const QList<LoopImagePtr>& b) {
            if (a.size() != b.size()) return false;
            for (int i = 0; i < a.size(); ++i)
                if (a[i]->imgUrl != b[i]->imgUrl || a[i]->articleUrl != b[i]->articleUrl || a[i]->articleTitle != b[i]->articleTitle)
                    return false;
            return true;
        };
        if (banners.isEmpty() || !same(banners, m_loopImgView->bannerArr())) m_loopImgView->setBanners(banners);
        m_loopImgView->setBranchtag(tag);
    }));
}

void HomePageViewController::clickBannerWithIndex(const LoopImagePtr& banner) {
    if (!banner || banner->articleUrl.isEmpty()) return;
    // Addresses from the back-end open only over http(s).
    if (kit::ImageView::remoteUrl(banner->articleUrl).isEmpty()) return;
    gotoPage(QStringLiteral("S30034"), QVariantMap{{QStringLiteral("imgLoop"), kit::wrap(banner)}});
}

// ---- campuses ----

void HomePageViewController::getHospitalListNew() {
    BranchManage::shareInstance().getBranchsWithComplete(visit().guard([this](bool ok) {
        if (!ok) {
            // One retry at a time, however many requests failed meanwhile.
            if (m_campusRetry) return;
            m_campusRetry = kit::after(kCampusRetrySeconds, visit().guard([this] {
                m_campusRetry = 0;
                getHospitalListNew();
            }));
            return;
        }
        cancelCampusRetry();
        loadHospitalInfo();
        rebuildCampusButtons();
        // Banners asked for before a campus was chosen (the first start) make
        // way for the chosen campus's own (the same ones, when that request
        // is answered first: they are left running).
        getLoopImages();
    }));
}

void HomePageViewController::cancelCampusRetry() {
    if (m_campusRetry) kit::Scheduler::instance().cancel(m_campusRetry);
    m_campusRetry = 0;
}

void HomePageViewController::visitDidEnd() { cancelCampusRetry(); }

void HomePageViewController::resetForNewVisit() {
    // A new visit (an account's session ended, another began) greets nobody
    // until the profile of whoever is signed in has loaded.
    if (m_loginView) showHeader(nullptr);
}

void HomePageViewController::rebuildCampusButtons() {
    for (const auto& button : m_branchBtnAry) delete button.data();
    m_branchBtnAry.clear();
    BranchManage& manager = BranchManage::shareInstance();
    const QList<BranchPtr> branches = manager.branchs();
    if (branches.isEmpty() || !m_bannerView) return;
    const BranchPtr selected = manager.selectedBranch();
    const QFont font = ui::theme::detailFont();
    const double bannerWidth = m_bannerView->frame().width();
    for (int i = 0; i < branches.size(); ++i) {
        const BranchPtr& branch = branches[i];
        auto* button = new kit::Button(m_bannerView);
        button->setTag(kCampusTagBase + i);
        button->setTitle(branch->name);
        button->setTitleFont(font);
        button->setTitleColor(ui::theme::accent());
        button->setBackgroundColor(Qt::white);
        button->setTitleEdgeInsets(kit::EdgeInsets{0, 10, 0, 0});
        const double w = kit::TextMeasurer::shared().boundingSize(branch->name, font, 1e6, 21).width();
        button->setFrame(QRectF(bannerWidth - w - 30, 10 + 41 * i, w + 20, 30));
        button->setAlpha(0.5);
        button->setCornerRadius(2);
        button->setBorderColor(Qt::gray);
        button->setBorderWidth(0.2);
        auto* mark = new kit::ImageView(QRectF(0, 7, 15, 15), button);
        mark->setTag(kCampusMarkTag);
        mark->setUserInteractionEnabled(false);
        mark->setImage(kit::Image::named(QStringLiteral("home_rb_unchecked.png"), kit::Image::displayPixelsPerPoint()));
        QPointer<kit::Button> sender(button);
        button->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this, sender] {
            if (sender) changeBranchBtnClick(sender);
        }));
        button->show();
        m_branchBtnAry.append(button);
        if (!branch->flag.isNull() && selected && branch->flag == selected->flag) {
            button->setAlpha(1);
            mark->setImage(kit::Image::named(QStringLiteral("home_rb_checked.png"), kit::Image::displayPixelsPerPoint()));
        }
    }
}

void HomePageViewController::markCampusButton(int index) {
    for (int i = 0; i < m_branchBtnAry.size(); ++i) {
        kit::Button* button = m_branchBtnAry[i];
        if (!button) continue;
        const bool marked = i == index;
        button->setAlpha(marked ? 1 : 0.5);
        if (auto* mark = qobject_cast<kit::ImageView*>(button->viewWithTag(kCampusMarkTag)))
            mark->setImage(kit::Image::named(marked ? QStringLiteral("home_rb_checked.png") : QStringLiteral("home_rb_unchecked.png"),
                                             kit::Image::displayPixelsPerPoint()));
    }
}

void HomePageViewController::changeBranchBtnClick(kit::Button* sender) {
    const int index = sender->tag() - kCampusTagBase;
    markCampusButton(index);
    BranchManage& manager = BranchManage::shareInstance();
    const QList<BranchPtr> branches = manager.branchs();
    if (index < 0 || index >= branches.size()) return;
    const BranchPtr tapped = branches[index];
    const BranchPtr selected = manager.selectedBranch();
    if (selected && selected->flag == tapped->flag) return;
    manager.setSelectedBranch(tapped);
    loadHospitalInfo();
    getLoopImages();
}

void HomePageViewController::changeBranch() {
    BranchManage& manager = BranchManage::shareInstance();
    markCampusButton(int(manager.branchs().indexOf(manager.selectedBranch())));
    loadHospitalInfo();
}

QList<kit::Button*> HomePageViewController::branchBtnAry() const {
    QList<kit::Button*> out;
    for (const auto& b : m_branchBtnAry)
        if (b) out << b.data();
    return out;
}

// ---- hospital ----

void HomePageViewController::loadHospitalInfo() {
    // The campus list's load and a campus switch may overlap: the record
    // takes the reply to the load asked for last, whichever answers last.
    const quint64 asked = ++m_hospitalLoads;
    auto task = std::make_shared<HospitalTask>();
    task->hospitalTaskWithParams({}, visit().guard([this, task, asked](const net::ResultPtr& result, const QVariant& data) mutable {
        task.reset();
        if (asked != m_hospitalLoads) return;
        HospitalPtr hospital = Hospital::shareInstance();
        if (net::Result::codeOf(result) == 0 && net::Result::flagOf(result) == 0 && kit::isMap(data)) {
            hospital->setDic(data.toMap());
            hospital->setNeedReload(false);
        } else {
            hospital->setNeedReload(true);
        }
    }));
}

// ---- expand arrow ----

void HomePageViewController::scrollViewDidScroll(kit::ScrollView* scrollView) {
    const bool show = scrollView->contentSize().height() != scrollView->contentOffset().y() + scrollView->frame().height();
    showExpandView(show, true);
}

void HomePageViewController::showExpandView(bool show, bool animated) {
    if (!m_expandView) return;
    const bool inView = m_expandView->parentWidget() != nullptr;
    if (show) {
        if (inView) return;
        if (animated) m_expandView->setAlpha(0);
        view()->addSubview(m_expandView);
        m_expandView->show();
        if (animated) kit::View::animate(0.2, [arrow = m_expandView] {
            if (arrow) arrow->setAlpha(1);
        });
        return;
    }
    if (!inView) return;
    if (!animated) {
        m_expandView->removeFromSuperview();
        return;
    }
    QPointer<HomeExpandView> arrow = m_expandView;
    kit::View::animate(0.2, [arrow] { if (arrow) arrow->setAlpha(0); },
                       [arrow](bool) {
                           if (arrow) arrow->removeFromSuperview();
                       });
}

// ---- login area ----

HomeLoginView* HomePageViewController::loginView() {
    if (!m_loginView && m_bannerView) {
        m_loginView = new HomeLoginView(m_bannerView->frame().width());
        m_loginView->setFrame(QRectF(QPointF(0, kBannerHeight - m_loginView->frame().height()), m_loginView->frame().size()));
        m_loginView->headButton()->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { loginBtnClicked(); }));
    }
    return m_loginView;
}

void HomePageViewController::checkLogin() {
    if (!m_bannerView || !loginView()) return;
    m_bannerView->addSubview(m_loginView);
    m_bannerView->bringSubviewToFront(m_loginView);
    m_loginView->show();
}

void HomePageViewController::loginStatusHasChanged() {
    // A sign-out followed within the second by a sign-in loads the profile
    // once: the later change supersedes the earlier one's delayed step
    // (both read the state when they fire, so both would load it and start
    // the push login twice).
    const quint64 change = ++m_loginChanges;
    kit::after(1, visit().guard([this, change] {
        if (change != m_loginChanges) return;
        if (session::UserCenter::shareCenter().isLogined()) loadProfile();
        else fillProfile(nullptr);
    }));
}

void HomePageViewController::loadProfile() {
    if (!m_getProfileTask) m_getProfileTask = std::make_unique<net::GetProfileTask>();
    // The profile is the session's that asked: a reply that comes after a
    // sign-out or another account's sign-in fills nothing and starts no push.
    m_getProfileTask->startTaskWithParams({{QStringLiteral("showRealNameVerify"), 1}},
                                          forSession([this](const net::ResultPtr& result, const QVariant& data) {
                                              auto profile = kit::unwrap<session::Profile>(data);
                                              if (net::Result::codeOf(result) == 0 && net::Result::flagOf(result) == 0 && profile)
                                                  fillProfile(profile);
                                              else
                                                  fillProfile(nullptr);
                                          }));
}

void HomePageViewController::fillProfile(const std::shared_ptr<session::Profile>& profile) {
    session::UserCenter::shareCenter().setProfile(profile);
    auto& center = kit::NotificationCenter::defaultCenter();
    center.post(QStringLiteral("reloadTableView"));
    if (!loginView()) return;
    if (profile) center.post(NBAdapter::loginNotification());
    showHeader(profile);
}

void HomePageViewController::showHeader(const std::shared_ptr<session::Profile>& profile) {
    HomeLoginView* area = loginView();
    if (!area) return;
    kit::Button* head = area->headButton();
    if (profile) {
        const kit::Image placeholder = kit::Image::named(QStringLiteral("default_header@2x.png"));
        if (util::StrUtils::isEmpty(profile->headImage)) {
            head->setBackgroundImage(placeholder);
        } else if (!kit::ImageView::remoteUrl(profile->headImage).isEmpty()) {
            head->setBackgroundImageUrl(profile->headImage, placeholder);
        } else {
            head->setBackgroundImage(placeholder);
        }
        area->headLabel()->setText(util::StrUtils::isEmpty(profile->userName)
                                       ? welcomeText()
                                       : QStringLiteral("%1,%2").arg(profile->userName, welcomeText()));
    } else {
        head->setBackgroundImage(kit::Image::named(QStringLiteral("home_user_head_nonlong@2x.png")));
        area->headLabel()->setText(welcomeText());
    }
}

// ---- surgery notices ----

app::PMViewController* HomePageViewController::topScreen() const {
    kit::NavigationController* nav = navigationController();
    return nav ? qobject_cast<app::PMViewController*>(nav->topViewController().get()) : nullptr;
}

bool HomePageViewController::topScreenIs(const char* className) const {
    app::PMViewController* top = topScreen();
    if (!top) return false;
    if (top->inherits(className)) return true;
    // A screen of a subsystem's namespace goes by the class its page names.
    if (top->pageInfo() && top->pageInfo()->className == QLatin1String(className)) return true;
    // A page not built yet stands in under its class name.
    auto* placeholder = qobject_cast<app::PlaceholderViewController*>(top);
    return placeholder && placeholder->className() == QLatin1String(className);
}

void HomePageViewController::getPushMessage(const kit::Notification& notification) {
    // Runs on the main queue (the observer moved it here in posting order).
    // The push client has stored the notice for its owner already; the
    // surgery pages show it themselves.
    if (topScreenIs("OperationMessageListViewController") || topScreenIs("MessageDetailViewController")) return;
    const auto push = kit::unwrap<NBPush>(notification.object);
    // No alert for another session (or nobody) about a surgery that is not
    // theirs: the notice's owner must be the account signed in, known by
    // its loaded profile (before that, it may be the former account's).
    if (const QString owner = push ? kit::stringValue(push->loginUserId) : QString(); !owner.isEmpty()) {
        const PushSession::Info session = PushSession::current();
        if (!session.isLogined || kit::stringValue(session.userId) != owner) return;
    }
    showAlert();
}

void HomePageViewController::showAlert() {
    // The way on belongs to the notice, not to this page: it leads on from
    // the screen on top when "现在就去" is pressed. From the card check that
    // screen first steps back itself (nothing, when it is no longer on top).
    const QPointer<app::PMViewController> cardCheck =
        topScreenIs("VerifyNameAndCarNoViewController") ? topScreen() : nullptr;
    auto go = [cardCheck] {
        if (cardCheck) cardCheck->gotoBackPage();
        auto* top = qobject_cast<app::PMViewController*>(app::PageManager::shareInstance()->topViewController().get());
        if (!top) return;
        top->gotoPage(QStringLiteral("S300111"), QVariantMap{{QStringLiteral("fromPageName"), QStringLiteral("手术消息")},
                                                             {QStringLiteral("nextPageId"), QStringLiteral("S300112")}});
    };
    if (kit::Device::systemVersionInt() < 8) {
        ui::VTAlertView::showAlertWithTitle(QString(), surgeryAlertMessage(), QStringLiteral("取消"),
                                            QStringLiteral("现在就去"), [] {}, go);
        return;
    }
    kit::async(visit().guard([this, go] {
        auto* alert = new kit::AlertController(QString(), surgeryAlertMessage());
        alert->addAction(QStringLiteral("取消"), kit::AlertAction::Style::Default);
        alert->addAction(QStringLiteral("现在就去"), kit::AlertAction::Style::Default, go);
        // Over the page when it is built; a notice does not build it.
        alert->show(isViewLoaded() ? view() : nullptr);
    }));
}

} // namespace home
