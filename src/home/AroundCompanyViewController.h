#pragma once
// The nearby-places page ("S10015", "周边导航"): the map around the hospital
// with a bar of four keywords along its bottom edge. A keyword searches the
// places of that kind within 1000 m of the hospital through the map kit and
// shows them as pins beside the hospital's; every appearance searches "药店".
//
// Searches run one at a time on the page's own worker (NearbySearchWorker),
// up to 10 attempts 3 s apart; one the kit refuses every time ends with
// "地图搜索超时". A search belongs to its visit: leaving the page drops the
// searches still waiting, ends the one under way, and no report or result
// of it reaches another screen.

#include "HospitalMapViewController.h"

#include "kit/services/NearbySearchDelegate.h"

#include <QStringList>
#include <memory>

namespace kit {
class Button;
class NearbySearch;
class View;
}

namespace home {

class NearbySearchWorker;

class AroundCompanyViewController : public HospitalMapViewController, public kit::NearbySearchDelegate {
    Q_OBJECT
public:
    AroundCompanyViewController();
    ~AroundCompanyViewController() override;

    // The keywords of the bar, left to right (a button's tag is its index).
    static QStringList keywords();
    static constexpr int kRadius = 1000;   // metres around the hospital
    static constexpr double kBarHeight = 44;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void initSubViews();
    void refrshRegion() override;
    void searchIopsWithkeyword(const QString& keyword);
    void selectSearchType(kit::Button* sender);

    kit::NearbySearch* search() const { return m_search.get(); }
    kit::View* toolView() const { return m_toolView; }
    NearbySearchWorker* operationQueue() const { return m_worker.get(); }

    kit::AnnotationView* viewForAnnotation(kit::MapView& map, const kit::PointAnnotationPtr& annotation) override;
    void nearbySearchDidFinish(kit::NearbySearch& search, const kit::NearbySearchResult& result) override;

protected:
    void visitDidEnd() override;

private:
    void searchFrom(kit::Button* sender, const QString& keyword);

    QPointer<kit::View> m_toolView;
    std::unique_ptr<kit::NearbySearch> m_search;
    // After the search object: it goes first, and its queue is joined then.
    std::unique_ptr<NearbySearchWorker> m_worker;
};

} // namespace home
