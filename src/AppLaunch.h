#pragma once
// What the executable's main() hands to kit::applicationMain: the
// application's name, the delegate maker (the launch's picture decoding, the
// remote picture loader and the screens' registration included) and the
// token source. Shared with the quit probe of the thread and exit tests, so
// they launch exactly as the app does.

#include "kit/ui/ApplicationMain.h"

kit::ApplicationMainOptions appLaunchOptions();
