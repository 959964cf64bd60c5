/*
 * Packs what the application needs to launch into one value. The picture decoding is queued first
 * in the delegate maker so that it overlaps the work after it, and the screens are registered
 * before the delegate is created.
 */
#include "AppLaunch.h"

#include "AppScreens.h"
#include "app/VTAppDelegate.h"
#include "home/HomePageViewController.h"

#include "kit/net/HttpImageLoader.h"
#include "kit/services/ConfigurableTokenSource.h"
#include "kit/ui/Image.h"
#include "kit/ui/ViewControllerRegistry.h"

kit::ApplicationMainOptions appLaunchOptions() {
    return {QStringLiteral("patientapp"),
            [] {
                // Decoded on workers while the launch builds the screens.
                const double pixelsPerPoint = kit::Image::displayPixelsPerPoint();
                kit::Image::decodeAhead({home::LoopImgView::placeholderName()}, pixelsPerPoint);
                const auto homePictures = home::HomePageViewController::firstPictures();
                // One group is decoded without a display scale, the other for this screen's pixels
                // per point.
                kit::Image::decodeAhead(homePictures.asFiled);
                kit::Image::decodeAhead(homePictures.forScreen, pixelsPerPoint);
                kit::installRemoteImageLoader();
                registerAppScreens(kit::ViewControllerRegistry::shared());
                return std::make_unique<app::VTAppDelegate>();
            },
            kit::ConfigurableTokenSource::shared(), QStringLiteral("zh_CN")};
}
