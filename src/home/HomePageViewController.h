#pragma once
// The home page ("S10000"): the two-line hospital title, the looping banners
// of the chosen campus with the login area and the campus buttons over them,
// the seven tiles and the animated arrow that hints at more content. It
// keeps the campus list, the hospital record and the login session's
// profile current, starts the push connection once a profile has loaded and
// alerts the signed-in user to their surgery notices (stored by the push client).

#include "HomeBtnInfo.h"
#include "HomeExpandView.h"
#include "HomeLoginView.h"
#include "HomeTileView.h"
#include "LoopImage.h"
#include "LoopImgView.h"

#include "app/PMViewController.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/ScrollView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <map>
#include <memory>
#include <vector>

namespace kit {
class Button;
}
namespace net {
class GetProfileTask;
}
namespace session {
class Profile;
}

namespace home {

class GetLoopImagesTask;

class HomePageViewController : public app::PMViewController,
                               public LoopImgViewDelegate,
                               public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr double kBannerHeight = 183.5;
    static constexpr double kCampusRetrySeconds = 10;
    static QString welcomeText() { return QStringLiteral("澄川市栎园妇幼医院欢迎您！"); }
    static QString surgeryAlertMessage() { return QStringLiteral("您已预约手术，请到“手术消息”中查看详细信息"); }

    // The bundled pictures the page shows as it is first built, in the order
    // it asks for them, then those of the campus buttons its first reply
    // brings (the launch has them decoded ahead), besides the banners'
    // placeholder (LoopImgView::placeholder()): those it asks for with the
    // screen's pixels a point, and those it takes with their files' pixels
    // (the background's pattern).
    struct FirstPictures {
        QStringList forScreen;
        QStringList asFiled;
    };
    static FirstPictures firstPictures();

    HomePageViewController();
    ~HomePageViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Actions.
    void homeBtnClicked(int tag);
    void meButtonClick();
    void changeBranchBtnClick(kit::Button* sender);
    void loginBtnClicked();
    void registerBtnClicked();
    void clickBannerWithIndex(const LoopImagePtr& banner) override;
    void scrollViewDidScroll(kit::ScrollView* scrollView) override;

    // Duties.
    void getLoopImages();
    void getHospitalListNew();
    void loadHospitalInfo();
    void changeBranch();
    void loginStatusHasChanged();
    void loadProfile();
    void fillProfile(const std::shared_ptr<session::Profile>& profile);
    // The greeting and head picture of `profile` (null: nobody's).
    void showHeader(const std::shared_ptr<session::Profile>& profile);
    void checkLogin();
    void showExpandView(bool show, bool animated);

    // What the page holds (tests and the benchmark read them).
    const QList<HomeBtnInfo>& tiles() const { return m_tiles; }
    kit::ScrollView* scrollView() const { return m_scrollView; }
    kit::View* bannerView() const { return m_bannerView; }
    LoopImgView* loopImgView() const { return m_loopImgView; }
    HomeTileView* homeView() const { return m_homeView; }
    HomeLoginView* loginView();
    HomeExpandView* expandView() const { return m_expandView; }
    QList<kit::Button*> branchBtnAry() const;
    bool isCampusRetryPending() const { return m_campusRetry != 0; }
    // The banners kept for a campus code ("" when no campus is chosen).
    QList<LoopImagePtr> bannersFor(const QString& campusFlag) const { return m_banners.value(campusFlag); }

protected:
    void visitDidEnd() override;
    void resetForNewVisit() override;

private:
    void initSubviews();
    void initHomeTiles();
    QWidget* navigationTitleView();
    void rebuildCampusButtons();
    void markCampusButton(int index);
    void getPushMessage(const kit::Notification& notification);
    void showAlert();
    // The top screen of this page's own stack.
    app::PMViewController* topScreen() const;
    bool topScreenIs(const char* className) const;
    void cancelCampusRetry();

    QList<HomeBtnInfo> m_tiles;
    QPointer<kit::ScrollView> m_scrollView;
    QPointer<kit::View> m_bannerView;
    QPointer<LoopImgView> m_loopImgView;
    QPointer<HomeTileView> m_homeView;
    QPointer<HomeLoginView> m_loginView;
    QPointer<kit::Button> m_meButton;
    QPointer<HomeExpandView> m_expandView;
    QPointer<QWidget> m_navigationTitleView;
    QList<QPointer<kit::Button>> m_branchBtnAry;

    std::unique_ptr<net::GetProfileTask> m_getProfileTask;
    // Counts sign-in state changes: only the last one's delayed step acts.
    quint64 m_loginChanges = 0;
    // One banner request a campus code: asking for another campus's banners
    // leaves a request under way for the first to finish (its answer is
    // kept), so that a connection is not given up halfway at start, when
    // the first start's request meets the chosen campus's.
    std::map<QString, std::unique_ptr<GetLoopImagesTask>> m_getLoopImagesTasks;
    // Banner lists by campus code, and the tag each code gets on the view.
    QHash<QString, QList<LoopImagePtr>> m_banners;
    QHash<QString, int> m_bannerTags;

    kit::WorkId m_campusRetry = 0;
    // Hospital loads asked for; only the last one's reply is kept.
    quint64 m_hospitalLoads = 0;
    std::vector<kit::ObserverToken> m_observers;
};

} // namespace home
