#pragma once
// Receiver of a plain store update check's result.

namespace app {

class UpdateChecker;

class UpdateCheckerDelegate {
public:
    virtual ~UpdateCheckerDelegate() = default;
    virtual void updateCheck(UpdateChecker& checker, bool shouldUpdate) = 0;
};

} // namespace app
