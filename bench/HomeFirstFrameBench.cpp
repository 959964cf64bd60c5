// Start-up to the home page's first useful frame, as whole processes: this
// executable runs itself twice per iteration, once as a bare Qt window that
// shows and draws one frame, once as the app, launched exactly as the
// executable launches it (kit's application main with the app's launch
// options), until it draws a frame showing the sandbox's campuses and
// banners with the first banner's own picture (fetched from the sandbox, not
// the bundled placeholder). Each child ends right after that frame, without
// tearing anything down. Reported: medians of both times, the median of the
// pairwise ratios and their range (target: at most 2).
//
// The app child starts as a user who has seen the guide and stored nothing
// else: each run gets a fresh copy of a data folder holding only that flag.
// The sandbox runs on free loopback ports, started before timing; children
// reach it through the PATIENTAPP_* settings of their environment.

#include "AppLaunch.h"
#include "FrameStamp.h"
#include "GuideSeen.h"
#include "app/PageManager.h"
#include "home/HomePageViewController.h"

#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/RemoteImageLoader.h"
#include "kit/ui/FirstFrame.h"
#include "kit/ui/ImageView.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

home::HomePageViewController* homePage() {
    auto vc = app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10000"));
    return qobject_cast<home::HomePageViewController*>(vc.get());
}

// The campuses, the banner list and the first banner's own picture (not the
// bundled placeholder, which has the same size) are on the page.
bool homeShowsSandboxData() {
    home::HomePageViewController* page = homePage();
    if (!page || page->branchBtnAry().size() < 2 || !page->loopImgView()) return false;
    const QList<QWidget*> pages = page->loopImgView()->pages();
    const QList<home::LoopImagePtr> banners = page->loopImgView()->bannerArr();
    if (banners.isEmpty() || pages.size() < 2) return false;
    auto* first = qobject_cast<kit::ImageView*>(pages[1]);
    kit::RemoteImageLoader* loader = kit::RemoteImageLoader::shared();
    if (!first || !loader) return false;
    const QImage fetched = loader->cached(kit::ImageView::remoteUrl(banners.first()->imgUrl));
    return !fetched.isNull() && first->image().pixels().cacheKey() == fetched.cacheKey();
}

// Ends the process once a view has painted after the data showed, the way
// the bare window ends at its first frame (no teardown).
class EndAtNextPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QTimer::singleShot(0, [] { kit::stampFrameAndExit(); });
        }
        return QObject::eventFilter(watched, event);
    }
};

// Watches, each time the event loop is about to wait, for the sandbox's data
// on the home page; then has the first banner's page drawn once more (with
// whatever else waits to be drawn) and ends the process after that paint.
void endOnceDataShows() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [connection] {
        if (!homeShowsSandboxData()) return;
        QObject::disconnect(*connection);
        QWidget* first = homePage()->loopImgView()->pages().at(1);
        first->installEventFilter(new EndAtNextPaint(first));
        first->update();
    });
    QTimer::singleShot(10000, [] { std::_Exit(3); });
}

int homeChild(int argc, char** argv) {
    kit::ApplicationMainOptions options = appLaunchOptions();
    options.makeDelegate = [make = std::move(options.makeDelegate)] {
        auto delegate = make();
        endOnceDataShows();
        return delegate;
    };
    kit::applicationMain(argc, argv, std::move(options));
    return 4;   // the data never showed
}

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

// Time from a child's start to the frame it ends at (its own stamp), in ms;
// negative when it failed. The anchor is the start-up benchmark's bare
// window, told to end at its first frame; the home child ends itself once
// the sandbox's data shows.
double runChild(const QString& program, const QStringList& arguments, QProcessEnvironment env) {
    static QTemporaryDir stamps;
    const QString stampFile = stamps.filePath(QStringLiteral("frame"));
    QFile::remove(stampFile);
    env.insert(QStringLiteral("KIT_FIRST_FRAME_STAMP_FILE"), stampFile);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(env);
    const long long start = bench::monotonicNs();
    child.start(program, arguments);
    if (!child.waitForFinished(20000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return -1;
    const long long end = bench::monotonicNs();
    // To the frame it ended at; a child that gave no stamp, to its end.
    return bench::stampedSeconds(stampFile, start).value_or(double(end - start) / 1e9) * 1e3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_HomeFirstFrame(benchmark::State& state) {
    QTemporaryDir folders;
    const QString guideSeen = folders.filePath(QStringLiteral("guide-seen"));
    bench::storeGuideSeen(guideSeen);
    QProcessEnvironment bareEnv = QProcessEnvironment::systemEnvironment();
    bareEnv.insert(QStringLiteral("KIT_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    std::vector<double> bare, home, ratio;
    for (auto _ : state) {
        const QString data = folders.filePath(QStringLiteral("run-%1").arg(home.size()));
        copyFolder(guideSeen, data);
        QProcessEnvironment homeEnv = QProcessEnvironment::systemEnvironment();
        homeEnv.remove(QStringLiteral("KIT_EXIT_AFTER_FIRST_FRAME"));
        homeEnv.insert(QStringLiteral("PATIENTAPP_DATA_DIR"), data);
        const double b = runChild(QStringLiteral(BARE_WINDOW), {}, bareEnv);
        const double h = runChild(QCoreApplication::applicationFilePath(), {QStringLiteral("--home")}, homeEnv);
        if (b < 0 || h < 0) {
            state.SkipWithError("a child run failed (the home page never showed the sandbox's campuses, banners and first banner picture?)");
            break;
        }
        bare.push_back(b);
        home.push_back(h);
        ratio.push_back(h / b);
        state.SetIterationTime(h / 1000.0);
    }
    if (ratio.empty()) return;
    // Medians of the pairs, and the range of their ratios.
    state.counters["bare_window_ms"] = median(bare);
    state.counters["home_first_frame_ms"] = median(home);
    state.counters["ratio"] = median(ratio);
    state.counters["ratio_min"] = *std::min_element(ratio.begin(), ratio.end());
    state.counters["ratio_max"] = *std::max_element(ratio.begin(), ratio.end());
}
BENCHMARK(BM_HomeFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TEST_CERTS_DIR")) qputenv("TEST_CERTS_DIR", BENCH_CERTS_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--home")) return homeChild(argc, argv);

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
