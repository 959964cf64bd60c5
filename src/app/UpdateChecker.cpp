/*
 * Runs one store lookup and turns its reply into either a delegate call or an alert. The two start
 * methods differ only in the mode flag they set; the reply goes to doSomethingForUpdate, which
 * reads that flag when the answer arrives, not when the request left. The callbacks are guarded by
 * m_lifetime, so a reply or button press that comes after the checker is gone does nothing.
 */
#include "UpdateChecker.h"

#include "VersionNumber.h"

#include "net/NetUI.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"
#include "kit/services/StoreLookup.h"

namespace app {

namespace {

std::unique_ptr<UpdateChecker>& sharedUpdateChecker() {
    static std::unique_ptr<UpdateChecker> checker;
    // A static local, so the reset hook is registered once, on the first use of the shared
    // checker, however often it is reset and rebuilt.
    static const bool registered = kit::registerStateReset(kit::StateLayer::Features, "store update checker", &UpdateChecker::resetShared);
    (void)registered;
    return checker;
}

} // namespace

UpdateChecker& UpdateChecker::shareCheker() {
    auto& checker = sharedUpdateChecker();
    if (!checker) checker = std::make_unique<UpdateChecker>();
    return *checker;
}

void UpdateChecker::resetShared() { sharedUpdateChecker().reset(); }

UpdateChecker::UpdateChecker() : m_lookup(std::make_unique<kit::StoreLookup>()) {}

UpdateChecker::~UpdateChecker() = default;

QString UpdateChecker::appVersion() {
    // Null means not read yet; the value is then kept for the checker's life.
    if (m_appVersion.isNull())
        m_appVersion = kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleVersion")));
    return m_appVersion;
}

void UpdateChecker::startUpdate() {
    m_forceUpdate = false;
    startCheck();
}

void UpdateChecker::startForceUpdate() {
    m_forceUpdate = true;
    startCheck();
}

void UpdateChecker::startCheck() {
    // The store's lookup of this app's store id ("storeId"), 20 s at most.
    m_lookup->lookup(m_lifetime.guard([this](const kit::StoreLookup::Answer& answer) {
        // A failed connection does nothing at all.
        if (answer.received) doSomethingForUpdate(answer.body);
    }));
}

void UpdateChecker::doSomethingForUpdate(const QByteArray& receivedData) {
    const std::optional<QVariant> answer = kit::json::parse(receivedData);
    QVariant first;
    if (answer && kit::isMap(*answer)) {
        const QVariant results = answer->toMap().value(QStringLiteral("results"));
        if (kit::isList(results) && !results.toList().isEmpty()) first = results.toList().first();
    }
    // An unparsable body, a missing or empty "results" list, or a first entry that is no map all
    // end here as "no update". This comes before the mode test, so it holds for both modes.
    if (!kit::isMap(first)) {
        report(false);
        return;
    }
    const QVariantMap record = first.toMap();
    const QString storeVersion = kit::stringValue(record.value(QStringLiteral("version")));
    // Stored before any answer goes out, because openAppStore reads it later, when a button is
    // pressed.
    m_trackViewUrl = kit::stringValue(record.value(QStringLiteral("trackViewUrl")));
    const bool newer = VersionNumber::compare(storeVersion, appVersion()) > 0;
    if (!m_forceUpdate) {
        report(newer);
        return;
    }
    if (!newer) return;
    if (auto& alert = net::NetUI::showAlertView()) {
        alert(QStringLiteral("提醒"), QStringLiteral("您的版本过低，已经无法使用，请立即更新！"),
              QStringLiteral("现在更新"), QString(),
              m_lifetime.guard([this] { openAppStore(); }),
              nullptr);
    }
}

void UpdateChecker::report(bool shouldUpdate) {
    kit::async(m_lifetime.guard([this, shouldUpdate] {
        // The delegate is read when this runs, not when it is queued, so one cleared in between is
        // not called.
        if (m_delegate) m_delegate->updateCheck(*this, shouldUpdate);
    }));
}

void UpdateChecker::openAppStore() {
    // Escapes what an address may not hold (blanks, non-ASCII) and keeps the rest.
    const QUrl url(m_trackViewUrl, QUrl::TolerantMode);
    net::NetUI::openNetworkAddress(url.toString(QUrl::FullyEncoded));
}

} // namespace app
