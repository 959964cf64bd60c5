#pragma once
// The start-up version check: asks the back-end for the app's version record
// once per launch. Below the lowest allowed version the two main clients are
// closed for good and an alert offers only leaving or the download; merely
// older than the newest version, an alert offers the download.

#include "net/Result.h"

#include "kit/foundation/Lifetime.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace net {
class VersionInfoTask;
class VersionInfo;
}

namespace app {

class VersionChecker {
public:
    static VersionChecker& shared();
    static void resetShared();   // tests

    VersionChecker();
    ~VersionChecker();

    // Starts the version request with the installed short version.
    void startVersionCheck();
    // The decision on a version reply (the request's completion).
    void versionDecision(const net::ResultPtr& result, const QVariant& data, const QString& installedVersion);
    // The forced-update reminder on becoming active.
    void applicationDidBecomeActive();

    bool needForceUpdate() const { return m_needForceUpdate; }
    bool needShowUpdate() const { return m_needShowUpdate; }
    QString downUrl() const { return m_downUrl; }

private:
    void showForcedUpdateAlert();

    std::unique_ptr<net::VersionInfoTask> m_task;
    bool m_needForceUpdate = false;
    bool m_needShowUpdate = false;
    QString m_downUrl;
    kit::Lifetime m_lifetime;
};

} // namespace app
