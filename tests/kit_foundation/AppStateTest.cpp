#include "kit/foundation/AppState.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kit;

TEST(AppState, ResetsRunFromTheScreensDownToTheHooksAndSurviveRegistrationDuringAReset) {
    static QStringList log;
    log.clear();
    static bool armed = true;   // the registrations live for the whole run
    if (armed) {
        armed = false;
        registerStateReset(StateLayer::Hooks, "hooks", [] { log << "hooks"; });
        registerStateReset(StateLayer::Session, "session", [] {
            log << "session";
            // A reset that makes state of another owner registers it; it
            // runs from the next reset on.
            static const bool late = registerStateReset(StateLayer::Screens, "late", [] { log << "late"; });
            (void)late;
        });
        registerStateReset(StateLayer::Screens, "screens", [] { log << "screens"; });
        registerStateReset(StateLayer::Session, "session 2", [] { log << "session 2"; });
    }
    log.clear();
    resetAppState();
    EXPECT_EQ(log, (QStringList{"screens", "session", "session 2", "hooks"}));
    log.clear();
    resetAppState();
    EXPECT_EQ(log, (QStringList{"screens", "late", "session", "session 2", "hooks"}));
}
