// Start-up to the home page's first useful frame, as whole processes: this
// executable runs itself twice per iteration, once as a bare Qt window that
// shows and draws one frame, once as the app (its delegate, page lists and
// home screens) that draws the first frame showing the sandbox's campuses
// and banners (first banner picture included); each child exits right
// after that frame. Reported: both times and their ratio (target: at most 3).
//
// The sandbox runs on free loopback ports, started before timing; children
// reach it through the PATIENTAPP_* settings of their environment.

#include "app/AppGuider.h"
#include "app/PageManager.h"
#include "app/VTAppDelegate.h"
#include "home/BranchManage.h"
#include "home/HomePageViewController.h"
#include "home/HomeScreens.h"
#include "home/Hospital.h"
#include "net/VantoroHttpClient.h"
#include "push/NBAdapter.h"
#include "push/PushScreens.h"
#include "session/FlagManager.h"
#include "session/UserCenter.h"

#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpImageLoader.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ViewControllerRegistry.h"
#include "kit/ui/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

// Processes events until `done` holds (real time, at most 10 s).
bool spinUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

home::HomePageViewController* homePage() {
    auto vc = app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10000"));
    return qobject_cast<home::HomePageViewController*>(vc.get());
}

bool homeShowsSandboxData() {
    home::HomePageViewController* page = homePage();
    if (!page || page->branchBtnAry().size() < 2 || !page->loopImgView()) return false;
    const QList<QWidget*> pages = page->loopImgView()->pages();
    if (page->loopImgView()->bannerArr().isEmpty() || pages.size() < 2) return false;
    auto* first = qobject_cast<kit::ImageView*>(pages[1]);
    return first && first->image().pixelSize() == QSize(640, 367);
}

int homeChild() {
    QTemporaryDir dir;   // a first start: nothing stored
    kit::Bundle::setDataDirectory(dir.path());
    kit::UserDefaults::resetStandard();
    session::FlagManager::setDiskFlag(false, app::AppGuider::firstOpenFlagKey());
    kit::installRemoteImageLoader();
    registerPushScreens(kit::ViewControllerRegistry::shared());
    registerHomeScreens(kit::ViewControllerRegistry::shared());
    app::VTAppDelegate delegate;
    kit::Application::shared().setDelegate(&delegate);
    kit::Application::shared().launch();
    const bool shown = spinUntil(homeShowsSandboxData);
    if (shown) {
        // Ends like the anchor ends at its first frame: the frame is drawn,
        // and what is still under way (the launch's other requests on the
        // network threads) is not waited for or torn down.
        delegate.window()->grab();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    kit::Application::shared().setDelegate(nullptr);
    app::PageManager::destroyInstance();
    return shown ? 0 : 3;
}

// Wall time of one child run, in ms; negative when it failed. The anchor is
// the start-up benchmark's bare window, told to end at its first frame; the
// home child ends itself once the sandbox's data shows.
double runChild(const QString& program, const QStringList& arguments, bool endAtFirstFrame) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (endAtFirstFrame) env.insert(QStringLiteral("KIT_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    else env.remove(QStringLiteral("KIT_EXIT_AFTER_FIRST_FRAME"));
    child.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    child.start(program, arguments);
    if (!child.waitForFinished(20000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return -1;
    return t.nsecsElapsed() / 1e6;
}

void BM_HomeFirstFrame(benchmark::State& state) {
    double bareTotal = 0, homeTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        const double bare = runChild(QStringLiteral(BARE_WINDOW), {}, true);
        const double home = runChild(QCoreApplication::applicationFilePath(), {QStringLiteral("--home")}, false);
        if (bare < 0 || home < 0) {
            state.SkipWithError("a child run failed (the home page never showed the sandbox's campuses and banners?)");
            break;
        }
        bareTotal += bare;
        homeTotal += home;
        ++runs;
        state.SetIterationTime(home / 1000.0);
    }
    if (runs == 0) return;
    state.counters["bare_window_ms"] = bareTotal / runs;
    state.counters["home_first_frame_ms"] = homeTotal / runs;
    state.counters["ratio"] = homeTotal / bareTotal;
}
BENCHMARK(BM_HomeFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TEST_CERTS_DIR")) qputenv("TEST_CERTS_DIR", BENCH_CERTS_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--home")) {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("patientapp-bench"));
        return homeChild();
    }

    QCoreApplication app(argc, argv);
    sandbox::SandboxProcess backend;
    QString error;
    if (!backend.start(&error)) {
        fprintf(stderr, "sandbox: %s\n", qPrintable(error));
        return 1;
    }
    // The children read the sandbox's address and keys from their environment.
    backend.applyToAppSettings();
    for (const char* key : {"baseURL", "extraCAFile", "pushHost", "pushPort", "storeLookupURL", "mapSearchURL", "backendPublicKey"}) {
        const QString k = QString::fromLatin1(key);
        qputenv(kit::Settings::environmentName(k).toLocal8Bit().constData(), kit::Settings::string(k).toUtf8());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
