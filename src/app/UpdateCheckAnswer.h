#pragma once
// The settings page's answer to a plain update check of its own checker:
// the progress view goes, then after 0.5 s either "您已经是最新版本" or an
// alert offering the store page.

#include "UpdateCheckerDelegate.h"

namespace app {

class UpdateCheckAnswer : public UpdateCheckerDelegate {
public:
    void updateCheck(UpdateChecker& checker, bool shouldUpdate) override;
};

} // namespace app
