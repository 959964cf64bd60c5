// The executable: the application loop with VTAppDelegate as the
// application's delegate (kit's application main does the wiring, the
// command line's --open-url=TEXT included).

#include "AppLaunch.h"

int main(int argc, char** argv) {
    return kit::applicationMain(argc, argv, appLaunchOptions());
}
