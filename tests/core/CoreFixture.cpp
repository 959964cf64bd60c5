/*
 * Runs each test against its own stub back-end, with the app's outward effects turned into entries
 * in `ui`. SetUp resets the core, starts the stub, points the settings at it and then replaces the
 * hooks; TearDown undoes this. A test sends with post(), which returns at once with a shared Call,
 * and then uses wait() or waitRequests() before it reads the result.
 */
#include "CoreFixture.h"

#include "AppReset.h"

#include "app/AppHooks.h"
#include "net/NetUI.h"
#include "session/UserCenter.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Testing.h"

namespace coretest {

// The left button wins when both texts are equal and it has an action. An unknown text, or a
// button without an action, does nothing.
void AlertRecord::press(const QString& button) const {
    if (button == left && leftAction) leftAction();
    else if (button == right && rightAction) rightAction();
}

void CoreFixture::resetCore() { apptest::resetSingletons(); }

void CoreFixture::SetUp() {
    resetCore();
    net::NetUI::reset();
    stub = new BackendStub;
    stub->install();
    kit::Settings::set("storeLookupURL", stub->baseUrl().toString());
    kit::Settings::set("storeId", "925190111");

    // The client hooks are restored first, since the two page hooks set next must replace whatever
    // that puts in place.
    app::AppHooks::restoreClientHooks();
    app::AppHooks::gotoPage() = [this](const QString& page, const QVariantMap&) { ui.pages << page; };
    app::AppHooks::gotoBackPage() = [this] { ui.pages << "<"; };
    net::NetUI::showError() = [this](const QString& t) { ui.errors << t; };
    net::NetUI::showSuccess() = [this](const QString& t) { ui.successes << t; };
    net::NetUI::dismissProgress() = [this] { ++ui.dismissals; };
    net::NetUI::showAlertView() = [this](const QString& title, const QString& message, const QString& left,
                                         const QString& right, net::NetUI::Action l, net::NetUI::Action r) {
        ui.alerts.append({title, message, left, right, l, r});
    };
    net::NetUI::showSystemAlert() = [this](const QString& title, const QString& message, const QString& button) {
        // A system alert has one button, kept in `left`; `right` and both actions stay empty, so
        // press() has no effect on it.
        ui.systemAlerts.append({title, message, button, {}, {}, {}});
    };
    net::NetUI::canOpenURL() = [](const QUrl&) { return true; };
    net::NetUI::openURL() = [this](const QUrl& url) { ui.opened << url; };
    net::NetUI::exitProcess() = [this](int status) { ui.exits << status; };
}

// The hooks capture this fixture, so they are cleared before it goes away. The stub is deleted
// last, after pending work has settled.
void CoreFixture::TearDown() {
    resetCore();
    app::AppHooks::gotoPage() = nullptr;
    app::AppHooks::gotoBackPage() = nullptr;
    net::NetUI::reset();
    kit::test::settle();
    delete stub;
    stub = nullptr;
}

void CoreFixture::restart() {
    resetCore();
    kit::UserDefaults::standard().reload();
}

void CoreFixture::signIn(const QString& token, const QString& userName) {
    auto& center = session::UserCenter::shareCenter();
    center.user()->userName = userName;
    center.fillUserInfo({{"authentication", token}, {"userId", "u1"}, {"userType", 1}});
}

std::function<void(const net::ResultPtr&, const QVariant&)> CoreFixture::recorder(const CallPtr& call) {
    // The shared pointer is captured by value, so a completion that arrives after the test gave up
    // waiting still writes to a live Call. Counting the calls also exposes a double completion.
    return [call](const net::ResultPtr& result, const QVariant& response) {
        ++call->calls;
        call->result = result;
        call->response = response;
    };
}

CallPtr CoreFixture::post(net::VantoroHttpClient& client, const QString& path,
                          const std::optional<QVariantMap>& params) {
    auto call = std::make_shared<Call>();
    client.POST(path, params, recorder(call));
    return call;
}

bool CoreFixture::wait(const CallPtr& call, int ms) {
    return kit::test::waitUntil([call] { return call->done(); }, ms);
}

bool CoreFixture::waitRequests(int count, int ms) {
    // More requests than asked for also satisfy this, so a test that needs an exact number must
    // check the size itself.
    return kit::test::waitUntil([this, count] { return stub->requests.size() >= count; }, ms);
}

} // namespace coretest
