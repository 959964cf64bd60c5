// The executable: the application loop with VTAppDelegate as the
// application's delegate (kit's application main does the wiring, the
// command line's --open-url=TEXT included).

#include "AppScreens.h"
#include "app/VTAppDelegate.h"
#include "home/HomePageViewController.h"

#include "kit/net/HttpImageLoader.h"
#include "kit/services/ConfigurableTokenSource.h"
#include "kit/ui/ApplicationMain.h"
#include "kit/ui/Image.h"
#include "kit/ui/ViewControllerRegistry.h"

int main(int argc, char** argv) {
    return kit::applicationMain(argc, argv,
                                {QStringLiteral("patientapp"),
                                 [] {
                                     // Decoded on workers while the launch builds the screens.
                                     kit::Image::decodeAhead({home::LoopImgView::placeholderName()},
                                                             kit::Image::displayPixelsPerPoint());
                                     kit::Image::decodeAhead(home::HomePageViewController::firstPictures());
                                     kit::installRemoteImageLoader();
                                     registerAppScreens(kit::ViewControllerRegistry::shared());
                                     return std::make_unique<app::VTAppDelegate>();
                                 },
                                 kit::ConfigurableTokenSource::shared()});
}
