#include "PMViewController.h"

#include "AppHooks.h"
#include "PageManager.h"

#include "ui/Theme.h"

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"

namespace app {

PMViewController::PMViewController() = default;

QColor PMViewController::backgroundColor() { return ui::theme::paleGrey(); }

void PMViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(backgroundColor());
    setAutomaticallyAdjustsScrollViewInsets(false);
    // Decided once: a screen first loaded above another keeps its back
    // button on every later visit.
    if (kit::NavigationController* nav = navigationController(); nav && nav->count() > 1) setDefaultBackBtn();
}

void PMViewController::viewDidAppear(bool animated) {
    kit::ViewController::viewDidAppear(animated);
    m_didAppear = true;
}

void PMViewController::viewWillDisappear(bool animated) {
    kit::ViewController::viewWillDisappear(animated);
    // Only this screen's own request: the newest one may be the next screen's.
    if (auto& cancel = AppHooks::cancelLastMainRequests()) cancel(this);
    if (auto& dismiss = AppHooks::dismissProgress()) dismiss();
}

void PMViewController::viewDidDisappear(bool animated) {
    kit::ViewController::viewDidDisappear(animated);
    m_didAppear = false;
}

void PMViewController::setDefaultBackBtn() {
    auto* button = new kit::Button(QRectF(0, 0, 30, 40));
    button->setObjectName(QStringLiteral("naviBackButton"));
    button->setImage(kit::Image::named(QStringLiteral("navi_default_back.png")));
    button->setImage(kit::Image::named(QStringLiteral("navi_default_back_press.png")), kit::ControlState::Highlighted);
    button->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { goBack(); }));
    setLeftBarButton(button);
}

void PMViewController::setLeftBarButton(QWidget* view) {
    navigationItem()->setLeftBarButtonItem(view ? new kit::BarButtonItem(view) : nullptr);
}

void PMViewController::setRightBarButton(QWidget* view) {
    navigationItem()->setRightBarButtonItem(view ? new kit::BarButtonItem(view) : nullptr);
}

void PMViewController::goBack() {
    endEditing();
    PageManager::shareInstance()->gotoBackPage();
}

} // namespace app
