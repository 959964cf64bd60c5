#include "ScreenTest.h"

#include "AppReset.h"
#include "AppScreens.h"

#include "app/AppGuider.h"
#include "app/PageManager.h"
#include "app/VTAppDelegate.h"
#include "net/Encoding.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"
#include "session/FlagManager.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/VTAlertView.h"

#include "kit/testing/AlertTesting.h"
#include "kit/testing/ControlTesting.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Application.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/net/HttpImageLoader.h"
#include "kit/ui/ViewControllerRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrlQuery>

namespace apptest {

namespace {

template <class T>
T* enclosing(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

// A row's cell under `view`, and its table.
bool tapRowOf(QWidget* view) {
    auto* cell = enclosing<kit::TableViewCell>(view);
    auto* table = cell ? enclosing<kit::TableView>(cell->parentWidget()) : nullptr;
    if (!table) return false;
    const kit::IndexPath ip = table->indexPathForCell(cell);
    return ip.isValid() && kit::test::tapRow(table, ip);
}

// A text that takes no touches itself and lies over a control (a tile's
// title over its button): the touch at its centre goes to that control.
bool tapThrough(QWidget* view) {
    QWidget* top = view->window();
    const QPoint centre = view->mapTo(top, QPoint(view->width() / 2, view->height() / 2));
    QWidget* hit = top->childAt(centre);
    auto* control = hit ? enclosing<kit::Control>(hit) : nullptr;
    if (!control || control == view || control->isAncestorOf(view)) return false;
    return kit::test::tapAt(control, QPointF(control->mapFrom(top, centre)));
}

// The screens' requests go through the main client and the second one (the
// profile, the campuses, the banners...): an answer the sandbox gave is
// taken in once the client that asked holds no request.
bool clientsIdle() {
    return net::VantoroHttpClient::shareClient().operationCount() == 0 &&
           net::VantoroHttpClientNew::shareClient().operationCount() == 0;
}

} // namespace

ScreenTest::ScreenTest() = default;

ScreenTest::~ScreenTest() = default;

void ScreenTest::SetUpTestSuite() {
    installAppResets();
    s_sandbox = new sandbox::SandboxProcess(sandbox::SandboxProcess::Options::forApp());
    s_startError.clear();
    if (!s_sandbox->start(&s_startError) && s_startError.isEmpty()) s_startError = QStringLiteral("did not start");
}

void ScreenTest::TearDownTestSuite() {
    delete s_sandbox;
    s_sandbox = nullptr;
}

void ScreenTest::SetUp() {
    ASSERT_TRUE(s_startError.isEmpty()) << "sandbox: " << s_startError.toStdString();
    const auto reset = s_sandbox->control("POST", QStringLiteral("/ctl/reset"));
    ASSERT_TRUE(reset.ok()) << reset.error.toStdString() << reset.body.constData();
    s_sandbox->applyToAppSettings();
    beforeLaunch();
    if (HasFatalFailure()) return;
    launch();
}

void ScreenTest::TearDown() { quit(); }

void ScreenTest::quit() {
    kit::Application::shared().setDelegate(nullptr);
    // The screens go with the window, before the router.
    m_delegate.reset();
    app::PageManager::destroyInstance();
    kit::test::settle();
    // Views dropped with deleteLater (web views among them) go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ScreenTest::restart(double seconds) {
    quit();
    // The singletons finish their saves as they go; the hooks the test put in stay.
    resetSingletons();
    launch(seconds);
}

void ScreenTest::launch(double seconds) {
    // The first-launch guide has been seen.
    session::FlagManager::setDiskFlag(false, app::AppGuider::firstOpenFlagKey());
    // As the executable's start: remote pictures and every subsystem's screens.
    kit::installRemoteImageLoader();
    registerAppScreens(kit::ViewControllerRegistry::shared());
    m_delegate = std::make_unique<app::VTAppDelegate>();
    kit::Application::shared().setDelegate(m_delegate.get());
    ASSERT_TRUE(kit::Application::shared().launch());
    advance(seconds);
}

void ScreenTest::open(const QString& pageId, const QVariantMap& params) {
    app::PageManager::shareInstance()->gotoPage(pageId, params);
    advance(1);
}

void ScreenTest::goBack() {
    if (app::PMViewController* screen = topScreen()) screen->goBack();
    else app::PageManager::shareInstance()->gotoBackPage();
    advance(1);
}

bool ScreenTest::openLink(const QString& url) {
    const bool answered = kit::Application::shared().handleIncomingURL(url);
    advance(1);
    return answered;
}

bool ScreenTest::signIn(const QString& account, const QString& password) {
    // The answer lives in shared state: one that comes after the wait gave up
    // writes into nothing of this call's frame.
    struct Answer {
        bool done = false;
        bool ok = false;
    };
    const auto answer = std::make_shared<Answer>();
    session::UserCenter::shareCenter().loginUserName(account, net::Encoding::MD5(password),
                                                     [answer](const net::ResultPtr& result) {
                                                         answer->done = true;
                                                         answer->ok = result && result->codeValue() == 0;
                                                     });
    return kit::test::waitUntil([answer] { return answer->done; }, 30000) && answer->ok;
}

void ScreenTest::signOut() {
    session::UserCenter::shareCenter().logout({});
    kit::test::settle();
}

bool ScreenTest::tap(const QString& text) {
    QList<QWidget*> views = kit::test::findViewsByText(text);
    if (views.isEmpty()) views = kit::test::findViewsContainingText(text);
    // Front-most first.
    for (auto it = views.crbegin(); it != views.crend(); ++it) {
        if (tapRowOf(*it) || kit::test::tap(*it) || tapThrough(*it)) {
            kit::test::settle();
            return true;
        }
    }
    return false;
}

bool ScreenTest::type(const QString& field, const QString& text) {
    const QList<kit::TextField*> fields = kit::test::findViews<kit::TextField>();
    for (kit::TextField* f : fields)
        if (f->placeholder() == field) return kit::test::typeText(f, text);
    // A label naming the field: the nearest field on its line, to its right.
    for (QWidget* label : kit::test::findViewsByText(field)) {
        const QRect labelBox(label->mapTo(label->window(), QPoint(0, 0)), label->size());
        kit::TextField* best = nullptr;
        int bestDistance = INT_MAX;
        for (kit::TextField* f : fields) {
            const QRect box(f->mapTo(f->window(), QPoint(0, 0)), f->size());
            if (box.bottom() < labelBox.top() || box.top() > labelBox.bottom() || box.left() < labelBox.left())
                continue;
            const int distance = box.left() - labelBox.right();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = f;
            }
        }
        if (best) return kit::test::typeText(best, text);
    }
    return false;
}

kit::TableViewCell* ScreenTest::scrollTo(int section, int row) {
    kit::TableView* t = table();
    kit::TableViewCell* cell = t ? kit::test::scrollToRow(t, {section, row}) : nullptr;
    kit::test::settle();
    return cell;
}

QStringList ScreenTest::textsOnScreen() const {
    QStringList texts;
    for (QWidget* w : kit::test::visibleViews())
        if (const auto text = kit::test::textOf(w); text && !text->isEmpty()) texts << *text;
    return texts;
}

bool ScreenTest::seesText(const QString& text) const { return textsOnScreen().contains(text); }

QString ScreenTest::alertText() const {
    if (!ui::VTAlertView::visibleAlerts().isEmpty() && !ui::VTAlertView::records().isEmpty()) {
        const auto record = ui::VTAlertView::records().constLast();
        return record.title + u'\n' + record.message;
    }
    if (kit::AlertController* alert = kit::test::shownAlert()) return alert->title() + u'\n' + alert->message();
    return {};
}

bool ScreenTest::pressAlertButton(const QString& title) {
    const bool pressed = ui::VTAlertView::pressButton(title) || kit::test::pressAlertButton(title);
    kit::test::settle();
    return pressed;
}

QString ScreenTest::progressText() const { return progressShows() ? ui::MixProgressHUD::currentText() : QString(); }

bool ScreenTest::progressShows() const {
    // A dismissed busy view still fades out for a moment: it counts as gone
    // (a success or error text stays its time whatever is dismissed).
    const auto records = ui::MixProgressHUD::records();
    return ui::MixProgressHUD::isVisible()
           && (records.isEmpty() || records.constLast().kind != ui::MixProgressHUD::Kind::Dismiss
               || ui::MixProgressHUD::currentKind() != ui::MixProgressHUD::Kind::Busy);
}

void ScreenTest::forgetProgressHistory() { ui::MixProgressHUD::clearRecords(); }

QStringList ScreenTest::progressHistory() const {
    QStringList texts;
    for (const auto& record : ui::MixProgressHUD::records())
        if (record.kind != ui::MixProgressHUD::Kind::Dismiss) texts << record.text;
    return texts;
}

QString ScreenTest::title() const { return kit::test::navigationTitle(); }

app::PMViewController* ScreenTest::topScreen() const {
    return qobject_cast<app::PMViewController*>(app::PageManager::shareInstance()->topViewController().get());
}

QString ScreenTest::topPageId() const {
    app::PMViewController* screen = topScreen();
    return screen && screen->pageInfo() ? screen->pageInfo()->ID : QString();
}

kit::TableView* ScreenTest::table() const {
    app::PMViewController* screen = topScreen();
    return screen ? kit::test::findView<kit::TableView>(screen->view()) : nullptr;
}

QVariantMap ScreenTest::topParameters() const {
    app::PMViewController* screen = topScreen();
    return screen ? screen->parameters() : QVariantMap();
}

QString ScreenTest::lastHeader(const QString& path, const QString& name) const {
    const QVariantList all = requests(path);
    if (all.isEmpty()) return QStringLiteral("<none>");
    const QVariantMap headers = all.constLast().toMap().value(QStringLiteral("headers")).toMap();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value().toString();
    return QString();
}

int ScreenTest::sendPush(const QString& userId, const QVariantMap& notice) {
    const auto reply = s_sandbox->control("POST", QStringLiteral("/ctl/push/send"),
                                          QVariantMap{{QStringLiteral("userId"), userId}, {QStringLiteral("notice"), notice}});
    EXPECT_TRUE(reply.ok()) << reply.body.constData();
    return reply.json.toMap().value(QStringLiteral("sent")).toInt();
}

bool ScreenTest::onPushServer(const QString& userId) const { return s_sandbox->pushLoggedIn(userId); }

QVariantList ScreenTest::requests(const QString& path) const {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path"), path);
    const auto reply = s_sandbox->control("GET", QStringLiteral("/ctl/requests?") + query.toString(QUrl::FullyEncoded));
    return reply.json.toMap().value(QStringLiteral("requests")).toList();
}

int ScreenTest::answered(const QString& path) const {
    int n = 0;
    for (const QVariant& entry : requests(path)) {
        const QVariantMap e = entry.toMap();
        if (e.contains(QStringLiteral("status")) || e.value(QStringLiteral("dropped")).toBool()) ++n;
    }
    return n;
}

bool ScreenTest::waitForAnswer(const QString& path, int count, int ms) {
    QElapsedTimer waited;
    waited.start();
    // The app's clients first: while they hold a request, asking the sandbox
    // for its log would only cost both processes work.
    const bool ok = kit::test::waitUntil([&] { return clientsIdle() && answered(path) >= count; }, ms);
    // The network stack sends a request once more when its connection closes
    // without an answer: wait until the path stays quiet for a moment, so a
    // late second sending is not taken for the next request's answer. Within
    // the same bound: a path that never goes quiet ends the wait too.
    int seen = answered(path);
    for (int quiet = 0; ok && quiet < 3 && waited.elapsed() < ms;) {
        kit::test::waitUntil([] { return false; }, 20);
        const int now = answered(path);
        quiet = now == seen && clientsIdle() ? quiet + 1 : 0;
        seen = now;
    }
    kit::test::settle();
    return ok;
}

bool ScreenTest::waitUntil(const std::function<bool()>& done, int ms) { return kit::test::waitUntil(done, ms); }

void ScreenTest::fault(const QString& path, const QString& kind, const QVariantMap& more) {
    QVariantMap spec = more;
    spec.insert(QStringLiteral("path"), path);
    spec.insert(QStringLiteral("kind"), kind);
    const auto reply = s_sandbox->control("POST", QStringLiteral("/ctl/fault"), spec);
    EXPECT_TRUE(reply.ok()) << reply.body.constData();
}

void ScreenTest::clearFaults() { s_sandbox->control("DELETE", QStringLiteral("/ctl/fault")); }

void ScreenTest::advance(double seconds) { kit::test::advance(seconds); }

QString ScreenTest::screenshot(const QString& name) { return kit::test::renderWindow(name); }

} // namespace apptest
