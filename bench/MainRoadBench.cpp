// The main road, step by step, against the sandbox on the real clock: home
// tile "预约挂号" -> departments -> 产科's doctor list -> a doctor's page ->
// the confirm page -> the SMS code page -> the pay type page -> the wallet's
// cashier. For each step, timed in the app's own process:
//   tap -> frame      from the tap to the first frame drawn after it
//   tap -> shown      from the tap to the frame that shows the step's last
//                     answer, its transition over
//   answer -> frame   from each answer the app takes in to the next frame
//                     drawn (the largest of the step's answers); at most two
//                     frames (33 ms) is the aim
// Each round is a fresh app process as a signed-in user against a sandbox
// reset to its seed; between rounds the bare Qt window of the start-up
// benchmark is started and timed to its first frame, the yardstick of the
// same run. Prints medians over the rounds.
//
//   main_road_bench [rounds]      (default 7)

#include "AppScreens.h"
#include "app/AppGuider.h"
#include "app/PMViewController.h"
#include "app/PageManager.h"
#include "app/VTAppDelegate.h"
#include "doctors/DoctorInfoViewControllerBase.h"
#include "home/HomePageViewController.h"
#include "home/HomeTileView.h"
#include "net/Encoding.h"
#include "session/FlagManager.h"
#include "session/Profile.h"
#include "session/UserCenter.h"

#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpImageLoader.h"
#include "kit/net/HttpSession.h"
#include "kit/services/PaymentCashier.h"
#include "kit/testing/ControlTesting.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Control.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PlatformStart.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewControllerRegistry.h"

#include "kit/foundation/Json.h"

#include <QApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

QElapsedTimer g_clock;
double nowMs() { return double(g_clock.nsecsElapsed()) / 1e6; }

// The end of every frame the app draws: the window's update request handled
// here, so the time is taken once its views are painted and flushed.
class FrameClock : public QObject {
public:
    std::vector<double> frames;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint) m_painted = true;
        if (event->type() != QEvent::UpdateRequest || m_inside) return false;
        m_inside = true;
        m_painted = false;
        receiver->event(event);
        m_inside = false;
        if (m_painted) frames.push_back(nowMs());
        return true;
    }

private:
    bool m_inside = false;
    bool m_painted = false;
};

struct Answer {
    QString path;
    double at = 0;
};

FrameClock* g_frames = nullptr;
std::vector<Answer> g_answers;

double firstFrameAfter(double t) {
    for (double f : g_frames->frames)
        if (f > t) return f;
    return -1;
}

bool runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

app::PageManager* router() { return app::PageManager::shareInstance(); }
QString topPageId() {
    auto* screen = qobject_cast<app::PMViewController*>(router()->topViewController().get());
    return screen && screen->pageInfo() ? screen->pageInfo()->ID : QString();
}
bool settled() {
    auto stack = router()->curStack();
    return !stack || !stack->isTransitioning();
}

// Every text on screen, for a step that went wrong.
QString textsOnScreen() {
    QStringList shown;
    for (QWidget* w : kit::test::visibleViews())
        if (const auto t = kit::test::textOf(w); t && !t->isEmpty()) shown << *t;
    return shown.join(u'|');
}

// Taps the control or row showing `text`, front-most first.
bool tapText(const QString& text) {
    QList<QWidget*> views = kit::test::findViewsByText(text);
    if (views.isEmpty()) views = kit::test::findViewsContainingText(text);
    for (auto it = views.crbegin(); it != views.crend(); ++it) {
        for (QWidget* w = *it; w; w = w->parentWidget()) {
            auto* cell = qobject_cast<kit::TableViewCell*>(w);
            if (!cell) continue;
            for (QWidget* p = cell->parentWidget(); p; p = p->parentWidget())
                if (auto* table = qobject_cast<kit::TableView*>(p)) {
                    const kit::IndexPath ip = table->indexPathForCell(cell);
                    if (ip.isValid() && kit::test::tapRow(table, ip)) return true;
                }
        }
        if (kit::test::tap(*it)) return true;
        // A text that takes no touches, over a control: the touch goes there.
        QWidget* top = (*it)->window();
        const QPoint centre = (*it)->mapTo(top, QPoint((*it)->width() / 2, (*it)->height() / 2));
        QWidget* hit = top->childAt(centre);
        for (QWidget* w = hit; w; w = w->parentWidget())
            if (auto* control = qobject_cast<kit::Control*>(w)) {
                if (control != *it && !control->isAncestorOf(*it))
                    return kit::test::tapAt(control, QPointF(control->mapFrom(top, centre)));
                break;
            }
    }
    std::fprintf(stderr, "no view to tap shows \"%s\" (%d found; on screen: %s)\n", qPrintable(text),
                 int(views.size()), qPrintable(textsOnScreen()));
    return false;
}

bool typeInto(const QString& placeholderOrLabel, const QString& text) {
    for (kit::TextField* f : kit::test::findViews<kit::TextField>())
        if (f->placeholder() == placeholderOrLabel) return kit::test::typeText(f, text);
    for (QWidget* label : kit::test::findViewsByText(placeholderOrLabel)) {
        const QRect box(label->mapTo(label->window(), QPoint(0, 0)), label->size());
        for (kit::TextField* f : kit::test::findViews<kit::TextField>()) {
            const QRect fb(f->mapTo(f->window(), QPoint(0, 0)), f->size());
            if (fb.top() <= box.bottom() && fb.bottom() >= box.top() && fb.left() >= box.left())
                return kit::test::typeText(f, text);
        }
    }
    return false;
}

// The SMS code the sandbox sent for a patient and session, asked of its
// control port (plain HTTP on loopback, given by the parent process).
QString smsCode(const QString& patientId, const QString& type) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mobile"), QStringLiteral("patient:") + patientId);
    query.addQueryItem(QStringLiteral("type"), type);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(qEnvironmentVariableIntValue("MAIN_ROAD_CONTROL_PORT")));
    if (!socket.waitForConnected(5000)) return {};
    socket.write("GET /ctl/sms?" + query.toString(QUrl::FullyEncoded).toLatin1() +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(5000)) reply += socket.readAll();
    reply += socket.readAll();
    const QByteArray body = reply.mid(reply.indexOf("\r\n\r\n") + 4);
    return kit::json::parse(body).value_or(QVariant()).toMap().value(QStringLiteral("code")).toString();
}

struct Step {
    QString name;
    std::function<bool()> tap;
    std::function<bool()> shown;   // the step's screen is there
    QStringList answers;           // the answers it waits for
};

struct Timing {
    double tapToFrame = -1, tapToShown = -1, answerToFrame = -1;
    int answers = 0;
};

// Taps, then waits until the step's screen shows every answer it waits for,
// its transition over, and a frame drawn after the last of them.
bool walk(const Step& step, Timing& out) {
    const size_t answersBefore = g_answers.size();
    const double tapAt = nowMs();
    if (!step.tap()) {
        std::fprintf(stderr, "%s: nothing to tap\n", qPrintable(step.name));
        return false;
    }
    auto answered = [&] {
        QStringList missing = step.answers;
        for (size_t i = answersBefore; i < g_answers.size(); ++i) missing.removeOne(g_answers[i].path);
        return missing.isEmpty();
    };
    const bool ok = runUntil([&] {
        if (!step.shown() || !answered() || !settled()) return false;
        const double last = g_answers.size() > answersBefore ? g_answers.back().at : tapAt;
        return firstFrameAfter(std::max(last, tapAt)) > 0;
    }, 20000);
    if (!ok) {
        std::fprintf(stderr, "%s: not shown (top %s; on screen: %s)\n", qPrintable(step.name), qPrintable(topPageId()),
                     qPrintable(textsOnScreen()));
        return false;
    }
    // Whatever else the screen asked for meanwhile, painted too.
    runUntil([] { return false; }, 150);
    out.tapToFrame = firstFrameAfter(tapAt) - tapAt;
    double shownAt = 0;
    for (size_t i = answersBefore; i < g_answers.size(); ++i) {
        const double frame = firstFrameAfter(g_answers[i].at);
        if (frame < 0) continue;
        out.answerToFrame = std::max(out.answerToFrame, frame - g_answers[i].at);
        if (step.answers.contains(g_answers[i].path)) shownAt = std::max(shownAt, frame);
        ++out.answers;
    }
    out.tapToShown = std::max(shownAt, out.tapToFrame + tapAt) - tapAt;
    return true;
}

// One walk of the road in this process; a line a step on stdout.
int walkTheRoad(int argc, char** argv) {
    kit::preparePlatform();
    QApplication qtApp(argc, argv);
    g_clock.start();
    QTemporaryDir data;
    kit::Bundle::setDataDirectory(data.path());
    kit::Bundle::setResourcePath(QStringLiteral(PATIENTAPP_SOURCE_DIR "/resources"));
    kit::UserDefaults::resetStandard();
    session::FlagManager::setDiskFlag(false, app::AppGuider::firstOpenFlagKey());
    g_frames = new FrameClock;
    qtApp.installEventFilter(g_frames);
    kit::HttpSession::setAnswerObserver([](const QUrl& url) { g_answers.push_back({url.path(), nowMs()}); });

    kit::installRemoteImageLoader();
    // The kit's views tell their texts to the finders through the readers
    // this installs.
    kit::test::resetControls();
    registerAppScreens(kit::ViewControllerRegistry::shared());
    auto delegate = std::make_unique<app::VTAppDelegate>();
    kit::Application::shared().setDelegate(delegate.get());
    kit::Application::shared().launch();

    const QString account = QStringLiteral("13800000001");
    bool signedIn = false, done = false;
    session::UserCenter::shareCenter().loginUserName(account, net::Encoding::MD5(QStringLiteral("123456")),
                                                     [&](const net::ResultPtr& r) {
                                                         done = true;
                                                         signedIn = r && r->codeValue() == 0;
                                                     });
    if (!runUntil([&] { return done; }, 30000) || !signedIn) return 2;
    // The booking gate reads the profile the home page loads after a sign-in.
    if (!runUntil([&] {
            const auto profile = session::UserCenter::shareCenter().profile();
            if (profile && profile->mobile == account) return true;
            kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadProfile"));
            runUntil([] { return false; }, 300);
            return false;
        }, 30000))
        return 3;
    runUntil([] { return false; }, 1000);

    auto homePage = [] { return qobject_cast<home::HomePageViewController*>(router()->topViewController().get()); };
    auto doctorPage = [] { return qobject_cast<DoctorInfoViewControllerBase*>(router()->topViewController().get()); };
    auto page = [](const char* id) { return [id] { return topPageId() == QLatin1String(id); }; };
    const std::vector<Step> road = {
        {QStringLiteral("departments"),
         [&] {
             home::HomePageViewController* home = homePage();
             if (!home || !home->homeView()) return false;
             const QList<kit::Button*> buttons = home->homeView()->buttons();
             for (int i = 0; i < home->tiles().size() && i < buttons.size(); ++i)
                 if (home->tiles().at(i).title == QStringLiteral("预约挂号")) return kit::test::tap(buttons.at(i));
             return false;
         },
         page("S10002"), {QStringLiteral("/hospital/department/listbyhospitalid.json")}},
        {QStringLiteral("doctor list"), [] { return tapText(QStringLiteral("产科")); }, page("S10011"),
         {QStringLiteral("/doctor/doctorsearch/list.json")}},
        {QStringLiteral("doctor page"),
         [] {
             auto* table = kit::test::findView<kit::TableView>(router()->topViewController()->view());
             if (!table) return false;
             kit::test::scrollToRow(table, {0, 3});
             return kit::test::tapRow(table, {0, 3});
         },
         page("S10016"), {QStringLiteral("/doctor/doctorshiftcase/list.json")}},
        {QStringLiteral("confirm"),
         [&] {
             DoctorInfoViewControllerBase* doctor = doctorPage();
             if (!doctor) return false;
             for (int i = 0; i < doctor->scheduleList().size(); ++i) {
                 if (kit::stringValue(doctor->scheduleList().at(i)->ID) != QStringLiteral("5014")) continue;
                 kit::test::scrollToRow(doctor->tableView(), {doctor->scheduleSection(), i});
                 return kit::test::tapRow(doctor->tableView(), {doctor->scheduleSection(), i});
             }
             return false;
         },
         page("S10041"), {QStringLiteral("/pay/getpaytype.json")}},
        {QStringLiteral("SMS code"),
         [] { return typeInto(QStringLiteral("就诊卡后三位"), QStringLiteral("123")) && tapText(QStringLiteral("确定")); },
         page("S10056"), {QStringLiteral("/order/ordermsg/getcheckcode.json")}},
        {QStringLiteral("pay type"),
         [] {
             const QString code = smsCode(QStringLiteral("1001"), QStringLiteral("1001_5014"));
             return !code.isEmpty() && typeInto(QStringLiteral("请输入验证码"), code) && tapText(QStringLiteral("提   交"));
         },
         page("S10055"), {QStringLiteral("/order/submitorder/submit.json"), QStringLiteral("/pay/paychannellist.json")}},
        {QStringLiteral("cashier"),
         [] {
             // The chosen way is taken in before the pay button is tapped.
             if (!tapText(QStringLiteral("支付宝支付"))) return false;
             kit::test::settle();
             return tapText(QStringLiteral("立即支付"));
         },
         [] { return !kit::PaymentCashier::showing().isEmpty(); }, {}},
    };
    for (const Step& step : road) {
        Timing t;
        if (!walk(step, t)) return 4;
        std::printf("STEP\t%s\t%.2f\t%.2f\t%.2f\t%d\n", qPrintable(step.name), t.tapToFrame, t.tapToShown, t.answerToFrame,
                    t.answers);
        std::fflush(stdout);
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The bare window of the start-up benchmark to its first frame, in ms.
double bareFirstFrame() {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIT_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    child.start(QStringLiteral(BARE_WINDOW), {});
    if (!child.waitForFinished(20000) || child.exitCode() != 0) return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TEST_CERTS_DIR")) qputenv("TEST_CERTS_DIR", BENCH_CERTS_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && qstrcmp(argv[1], "--walk") == 0) return walkTheRoad(argc, argv);
    const int rounds = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 7;

    QCoreApplication app(argc, argv);
    sandbox::SandboxProcess backend(sandbox::SandboxProcess::Options::forApp());
    QString error;
    if (!backend.start(&error)) {
        std::fprintf(stderr, "sandbox: %s\n", qPrintable(error));
        return 1;
    }
    // The children read the sandbox's address and keys from their environment.
    backend.applyToAppSettings();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QVariantMap settings = backend.appSettings();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        env.insert(kit::Settings::environmentName(it.key()), it.value().toString());
    env.insert(QStringLiteral("MAIN_ROAD_CONTROL_PORT"), QString::number(backend.controlPort()));

    std::map<QString, std::vector<double>> tapToFrame, tapToShown, answerToFrame;
    std::vector<QString> order;
    std::vector<double> bare;
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        backend.control("POST", QStringLiteral("/ctl/reset"));
        bare.push_back(bareFirstFrame());
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--walk")});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            ++failed;
            // What the walk said of its failure is the end of its error output.
            const QList<QByteArray> said = child.readAllStandardError().trimmed().split('\n');
            std::fprintf(stderr, "round %d failed (%d): %s\n", round + 1, child.exitCode(),
                         said.mid(std::max<qsizetype>(0, said.size() - 2)).join(" / ").constData());
            // The steps it finished still count.
        }
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() < 6 || f[0] != "STEP") continue;
            const QString name = QString::fromUtf8(f[1]);
            if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
            tapToFrame[name].push_back(f[2].toDouble());
            tapToShown[name].push_back(f[3].toDouble());
            if (f[4].toDouble() >= 0) answerToFrame[name].push_back(f[4].toDouble());
        }
    }
    bare.erase(std::remove(bare.begin(), bare.end(), -1.0), bare.end());
    const double yardstick = median(bare);
    std::printf("the main road, step by step (ms, medians over %d rounds%s); the bare window's first frame: %.1f ms\n",
                rounds, failed ? qPrintable(QStringLiteral(", %1 stopped early: their finished steps count").arg(failed)) : "",
                yardstick);
    std::printf("%-12s %14s %16s %18s %22s\n", "step", "tap -> frame", "tap -> shown", "answer -> frame",
                "answer -> frame, worst");
    for (const QString& name : order) {
        const std::vector<double>& a = answerToFrame[name];
        std::printf("%-12s %8.1f (%3.1fx) %9.1f (%4.1fx) %12.1f %20.1f%s\n", qPrintable(name), median(tapToFrame[name]),
                    median(tapToFrame[name]) / yardstick, median(tapToShown[name]), median(tapToShown[name]) / yardstick,
                    median(a), a.empty() ? -1 : *std::max_element(a.begin(), a.end()),
                    !a.empty() && *std::max_element(a.begin(), a.end()) > 33.4 ? "  (above two frames)" : "");
    }
    return failed == rounds ? 1 : 0;
}
