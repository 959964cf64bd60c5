#pragma once
// Asks the application store's lookup service for this app's record and
// compares the store's version with the installed build. A plain check tells
// its delegate whether an update is available; a forced check shows an alert
// whose only button opens the store page when the store is newer.

#include "UpdateCheckerDelegate.h"

#include "kit/foundation/Lifetime.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace kit {
class StoreLookup;
}

namespace app {

class UpdateChecker {
public:
    static UpdateChecker& shareCheker();
    static void resetShared();   // tests

    UpdateChecker();
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    void startUpdate();        // plain check
    void startForceUpdate();   // forced check
    void startCheck();         // the lookup request
    // Opens the store page of the last answer (http or https only).
    void openAppStore();

    // Not owned: the delegate must outlive the checker or clear itself.
    void setDelegate(UpdateCheckerDelegate* delegate) { m_delegate = delegate; }
    UpdateCheckerDelegate* delegate() const { return m_delegate; }

    // Work that may outlive the checker (an answer shown later) checks it.
    const kit::Lifetime& lifetime() const { return m_lifetime; }

    bool forceUpdate() const { return m_forceUpdate; }
    QString trackViewUrl() const { return m_trackViewUrl; }
    QString appVersion();

    // Judges a lookup answer (the end of loading).
    void doSomethingForUpdate(const QByteArray& receivedData);

private:
    void report(bool shouldUpdate);

    std::unique_ptr<kit::StoreLookup> m_lookup;
    UpdateCheckerDelegate* m_delegate = nullptr;
    QString m_trackViewUrl;
    QString m_appVersion;
    bool m_forceUpdate = false;
    kit::Lifetime m_lifetime;
};

} // namespace app
