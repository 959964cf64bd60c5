/*
 * Fetches the version record and sorts the installed version into forced update, optional update
 * or nothing. startVersionCheck sends the request and versionDecision judges the reply. A forced
 * result stays in the two flags and the stored address, which lets applicationDidBecomeActive
 * bring the alert back without a new request.
 */
#include "VersionChecker.h"

#include "VersionNumber.h"

#include "net/NetUI.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"
#include "net/VersionInfo.h"
#include "net/VersionInfoTask.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"

namespace app {

namespace {

std::unique_ptr<VersionChecker>& sharedVersionChecker() {
    static std::unique_ptr<VersionChecker> checker;
    static const bool registered = kit::registerStateReset(kit::StateLayer::Features, "version checker", &VersionChecker::resetShared);
    (void)registered;
    return checker;
}

} // namespace

VersionChecker& VersionChecker::shared() {
    auto& checker = sharedVersionChecker();
    if (!checker) checker = std::make_unique<VersionChecker>();
    return *checker;
}

void VersionChecker::resetShared() { sharedVersionChecker().reset(); }

VersionChecker::VersionChecker() = default;

VersionChecker::~VersionChecker() = default;

void VersionChecker::startVersionCheck() {
    const QString installed = kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleShortVersionString")));
    // Held as a member so the task outlives this call; starting again replaces the earlier task.
    m_task = std::make_unique<net::VersionInfoTask>();
    m_task->startTaskWithParams({}, m_lifetime.guard([this, installed](const net::ResultPtr& result,
                                                                        const QVariant& data) {
        versionDecision(result, data, installed);
    }));
}

void VersionChecker::versionDecision(const net::ResultPtr& result, const QVariant& data,
                                     const QString& installedVersion) {
    // A failed reply, or below one without a version record, leaves the flags and the clients as
    // they were.
    if (net::Result::codeOf(result) != 0) return;
    auto info = kit::unwrap<net::VersionInfo>(data);
    if (!info) return;
    const QString& current = installedVersion;
    // With a lowest version of 2.0 and a newest of 3.0, an installed 1.9 is forced here, 2.5 gets
    // the optional alert below, and 3.0 gets none.
    if (VersionNumber::compare(current, info->lowestVersion) < 0) {
        m_downUrl = info->downUrl;
        m_needForceUpdate = true;
        // The cast gives both pointers one type, which the braced list needs.
        for (net::VantoroHttpClient* client :
             {&net::VantoroHttpClient::shareClient(),
              static_cast<net::VantoroHttpClient*>(&net::VantoroHttpClientNew::shareClient())}) {
            client->cancelAllRequestOperations();
            client->setAppVersionTooLow(true);
        }
        showForcedUpdateAlert();
        return;
    }
    if (VersionNumber::compare(current, info->lowestVersion) > 0
        && VersionNumber::compare(current, info->versionName) < 0) {
        // Copied into the button's callback, so the optional download does not depend on this
        // checker still existing; the forced alert's button reads m_downUrl and is guarded
        // instead.
        const QString downUrl = info->downUrl;
        if (auto& alert = net::NetUI::showAlertView())
            alert(QStringLiteral("发现新版本"),
                  QStringLiteral("版本号:%1\n更新内容:%2").arg(info->versionName, info->desc),
                  QStringLiteral("取消"), QStringLiteral("下载"), nullptr,
                  [downUrl] { net::NetUI::openNetworkAddress(downUrl); });
    }
}

void VersionChecker::showForcedUpdateAlert() {
    auto& alert = net::NetUI::showAlertView();
    if (!alert) return;
    alert(QStringLiteral("提示"), QStringLiteral("您的版本过低,已经无法使用,请立即更新!"), QStringLiteral("退出"),
          QStringLiteral("下载"),
          [] {
              if (auto& quit = net::NetUI::exitProcess()) quit(1);
          },
          m_lifetime.guard([this] {
              // Set only once the download is chosen. Until then becoming active adds no second
              // alert; afterwards the user who returns from the download page meets the alert
              // again.
              m_needShowUpdate = true;
              net::NetUI::openNetworkAddress(m_downUrl);
          }));
}

// Neither flag is cleared here, so the reminder repeats on each activation for as long as this
// checker lives.
void VersionChecker::applicationDidBecomeActive() {
    if (m_needForceUpdate && m_needShowUpdate) showForcedUpdateAlert();
}

} // namespace app
