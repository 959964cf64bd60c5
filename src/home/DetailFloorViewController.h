#pragma once
// A floor's plan ("S10039", "院内导航"): the bundle picture named by the
// parameter "imageName", shown at the screen's width and vertically centred,
// which the person can zoom up to five times (pinch, or Ctrl and the wheel)
// and pan. The picture is read on a worker; a name that is empty, leads
// out of the bundle's folder ("/", ".."), or names no readable picture leaves
// the page as it was.

#include "app/PMViewController.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"

#include <QPointer>

namespace home {

class DetailFloorViewController : public app::PMViewController, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    ~DetailFloorViewController() override;

    static constexpr double kMinimumZoom = 1;
    static constexpr double kMaximumZoom = 5;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void initSubViews();
    // Lays out the picture named by the current parameter.
    void refreshViews();

    kit::ScrollView* scrollView() const { return m_scrollView; }
    kit::ImageView* imageView() const { return m_imageView; }

    // A plan name the bundle may be asked for: a plain file name.
    static bool isPlainFileName(const QString& name);

    QWidget* viewForZoomingInScrollView(kit::ScrollView*) override;
    void scrollViewDidZoom(kit::ScrollView* scrollView) override;

protected:
    void resetForNewVisit() override;

private:
    void showPicture(const kit::Image& picture);

    QPointer<kit::ScrollView> m_scrollView;
    QPointer<kit::ImageView> m_imageView;
};

} // namespace home
