#pragma once
// A data folder where the first-launch guide has been seen and nothing else
// is stored: the start of a returning user, for the whole-process
// benchmarks' app children.

#include "app/AppGuider.h"
#include "session/FlagManager.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/UserDefaults.h"

#include <QString>

namespace bench {

inline void storeGuideSeen(const QString& dataDir) {
    kit::Bundle::setDataDirectory(dataDir);
    kit::UserDefaults::resetStandard();
    session::FlagManager::resetForTesting();
    session::FlagManager::setDiskFlag(false, app::AppGuider::firstOpenFlagKey());
    session::FlagManager::resetForTesting();
    kit::UserDefaults::resetStandard();
}

} // namespace bench
