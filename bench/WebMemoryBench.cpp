// The app's own memory around its web pages, in process, against the
// sandbox on the real clock: the app launched offscreen as a signed-in
// returning user, then ten rounds over its web pages (the hospital record,
// the health-news form, the booking rules, the extra-slot form and list, the
// common problems), each opened from home, left once loaded, and home again.
// Printed per round: the resident memory at home before it (round 1: before
// the first web page ever, the anchor), the highest figure while a page
// showed, and the figure at home once every web page had gone; the same
// split into anonymous memory, mapped files and shared memory.
//
//   web_memory_bench [rounds] [--maps]
//
// --maps also lists where the memory went: the mappings (by file, or by
// kind for anonymous ones) that grew most from the anchor to the highest
// figure of round 1, and what of that was still there after it.
//
// Resident memory is read as it stands, without handing freed memory back
// first: what the app gives back it gives back itself.

#include "AppScreens.h"
#include "app/AppGuider.h"
#include "app/PMViewController.h"
#include "app/PageManager.h"
#include "app/VTAppDelegate.h"
#include "home/Hospital.h"
#include "home/NewsHTMLViewController.h"
#include "net/Encoding.h"
#include "session/FlagManager.h"
#include "session/UserCenter.h"

#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpImageLoader.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PlatformStart.h"
#include "kit/ui/ViewControllerRegistry.h"
#include "kit/ui/WebView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs the event loop (real time) until `done` holds or `ms` pass.
bool runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}
void runFor(int ms) { runUntil([] { return false; }, ms); }

struct Memory {
    double rss = 0, anon = 0, file = 0, shmem = 0;   // MiB
};

Memory memoryNow() {
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        auto field = [&line](const char* name, double& into) {
            if (line.startsWith(name)) into = line.mid(qstrlen(name)).trimmed().split(' ').first().toDouble() / 1024.0;
        };
        field("VmRSS:", m.rss);
        field("RssAnon:", m.anon);
        field("RssFile:", m.file);
        field("RssShmem:", m.shmem);
    }
    return m;
}

// Resident KiB by mapping: a file's path, or the kind of an anonymous one.
QMap<QString, long> residentByMapping() {
    QMap<QString, long> out;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return out;
    QString current;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        // A mapping's header: "start-end perms offset dev inode [path]".
        const QByteArray first = line.left(line.indexOf(' '));
        const bool header = first.contains('-') && std::all_of(first.cbegin(), first.cend(), [](char c) {
            return c == '-' || std::isxdigit(static_cast<unsigned char>(c));
        });
        if (header) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            current = (parts.size() >= 6 ? QString::fromLocal8Bit(parts.mid(5).join(' ')) : QStringLiteral("[anonymous]"))
                      + QLatin1Char(' ') + QString::fromLatin1(parts.value(1));
            continue;
        }
        if (line.startsWith("Rss:")) out[current] += line.mid(4).trimmed().split(' ').first().toLong();
        if (line.startsWith("Anonymous:")) out[current + QStringLiteral(" anonymous")] += line.mid(10).trimmed().split(' ').first().toLong();
    }
    return out;
}

void printMapDiff(const char* what, const QMap<QString, long>& from, const QMap<QString, long>& to) {
    std::vector<std::pair<long, QString>> grew;
    for (auto it = to.cbegin(); it != to.cend(); ++it) {
        const long d = it.value() - from.value(it.key());
        if (d > 256) grew.emplace_back(d, it.key());
    }
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        if (!to.contains(it.key()) && it.value() > 256) grew.emplace_back(-it.value(), it.key());
    std::sort(grew.begin(), grew.end(), [](const auto& a, const auto& b) { return std::abs(a.first) > std::abs(b.first); });
    std::printf("  %s (KiB, largest first)\n", what);
    for (size_t i = 0; i < grew.size() && i < 25; ++i)
        std::printf("    %+8ld  %s\n", grew[i].first, qPrintable(grew[i].second));
}

app::PageManager* router() { return app::PageManager::shareInstance(); }

// A web view that has finished a load (or rendered its markup).
bool aWebPageShows() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* web = qobject_cast<kit::WebView*>(w); web && web->isVisible() && !web->isLoading() && web->contentHeight() > 0)
            return true;
    return false;
}

struct WebPage {
    QString name;
    std::function<void()> open;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TEST_CERTS_DIR")) qputenv("TEST_CERTS_DIR", BENCH_CERTS_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine's flags as the demo starts the app.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--no-sandbox --disable-gpu --disable-background-networking --disable-component-update");
    int rounds = 10;
    bool maps = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--maps") == 0) maps = true;
        else if (atoi(argv[i]) > 0) rounds = atoi(argv[i]);
    }
    kit::preparePlatform();   // as the app's main does
    QApplication qtApp(argc, argv);
    QTemporaryDir data;
    kit::Bundle::setDataDirectory(data.path());
    kit::Bundle::setResourcePath(QStringLiteral(PATIENTAPP_SOURCE_DIR "/resources"));
    kit::UserDefaults::resetStandard();

    sandbox::SandboxProcess backend(sandbox::SandboxProcess::Options::forApp());
    QString error;
    if (!backend.start(&error)) {
        std::fprintf(stderr, "sandbox: %s\n", qPrintable(error));
        return 1;
    }
    backend.applyToAppSettings();

    session::FlagManager::setDiskFlag(false, app::AppGuider::firstOpenFlagKey());
    kit::installRemoteImageLoader();
    registerAppScreens(kit::ViewControllerRegistry::shared());
    auto delegate = std::make_unique<app::VTAppDelegate>();
    kit::Application::shared().setDelegate(delegate.get());
    kit::Application::shared().launch();

    bool signedIn = false, answered = false;
    session::UserCenter::shareCenter().loginUserName(QStringLiteral("13800000001"), net::Encoding::MD5(QStringLiteral("123456")),
                                                     [&](const net::ResultPtr& r) {
                                                         answered = true;
                                                         signedIn = r && r->codeValue() == 0;
                                                     });
    if (!runUntil([&] { return answered; }, 30000) || !signedIn) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    if (!runUntil([] { return !home::Hospital::shareInstance()->hospitalIntroduction.isEmpty(); }, 20000)) {
        std::fprintf(stderr, "the hospital record never came\n");
        return 1;
    }
    runFor(2000);

    const QString base = backend.baseURL();
    QString homePage;
    for (const app::StackInfoPtr& info : router()->dataNaviCfg())
        if (info->type == app::StackTypeTab) homePage = info->rootID;
    const std::vector<WebPage> pages = {
        {QStringLiteral("hospital record (S10012)"),
         [] { router()->gotoPage(QStringLiteral("S10012"), {{QStringLiteral("Hospital"), kit::wrap(home::Hospital::shareInstance())}}); }},
        {QStringLiteral("health-news form"),
         [] { router()->curStack()->pushViewController(std::make_shared<home::NewsHTMLViewController>(), false); }},
        {QStringLiteral("booking rules (S10046)"),
         [] { router()->gotoPage(QStringLiteral("S10046"), {{QStringLiteral("departmentId"), QStringLiteral("2001")},
                                                            {QStringLiteral("doctorId"), QStringLiteral("3001")}}); }},
        {QStringLiteral("extra-slot form (S30031)"),
         [base] { router()->gotoPage(QStringLiteral("S30031"), {{QStringLiteral("url"), base + QStringLiteral("/pages/jiahao.html?to=apply")},
                                                                {QStringLiteral("teamId"), QStringLiteral("3")},
                                                                {QStringLiteral("expertId"), QStringLiteral("1001")}}); }},
        {QStringLiteral("extra-slot list (S30032)"),
         [base] { router()->gotoPage(QStringLiteral("S30032"), {{QStringLiteral("url"), base + QStringLiteral("/pages/jiahao.html?to=mine")}}); }},
        {QStringLiteral("common problems (S300115)"), [] { router()->gotoPage(QStringLiteral("S300115")); }},
    };

    const kit::ViewControllerPtr homeScreen = router()->topViewController();
    const Memory anchor = memoryNow();
    const QMap<QString, long> anchorMaps = maps ? residentByMapping() : QMap<QString, long>();
    QMap<QString, long> peakMaps;
    std::printf("the app's own memory around its web pages (MiB resident: all = anonymous + files + shared)\n");
    std::printf("round  at home before            highest with a page       at home after             after/anchor  open cost\n");
    double firstCost = 0;
    std::vector<double> afterRatios, costs;
    for (int round = 1; round <= rounds; ++round) {
        const Memory before = memoryNow();
        Memory peak;
        int failed = 0;
        for (const WebPage& page : pages) {
            page.open();
            if (!runUntil(aWebPageShows, 20000)) {
                ++failed;
                std::fprintf(stderr, "round %d: %s never showed\n", round, qPrintable(page.name));
                for (QWidget* w : QApplication::allWidgets())
                    if (auto* web = qobject_cast<kit::WebView*>(w))
                        std::fprintf(stderr, "  web view: visible %d loading %d height %.0f page %d url %s\n", web->isVisible(),
                                     web->isLoading(), web->contentHeight(), web->engineView() != nullptr,
                                     qPrintable(web->url().toString()));
            }
            runFor(300);
            const Memory m = memoryNow();
            if (m.rss > peak.rss) {
                peak = m;
                if (maps && round == 1) peakMaps = residentByMapping();
            }
            if (auto* top = qobject_cast<app::PMViewController*>(router()->topViewController().get())) top->goBack();
            else router()->gotoBackPage();
            // Back home, its transition over.
            runUntil([homeScreen] { return router()->topViewController() == homeScreen && !router()->curStack()->isTransitioning(); }, 5000);
            runFor(100);
        }
        router()->gotoPage(homePage);
        runUntil([] { return kit::WebView::liveEngines() == 0; }, 5000);
        // The engine gives back what the pages shared 2 s after the last goes,
        // and what its threads freed meanwhile 5 s later.
        runFor(9000);
        const Memory after = memoryNow();
        const double cost = peak.rss - before.rss;
        if (round == 1) firstCost = cost;
        afterRatios.push_back(after.rss / anchor.rss);
        costs.push_back(cost);
        std::printf("%5d  %5.1f = %4.1f+%5.1f+%4.1f  %5.1f = %4.1f+%5.1f+%4.1f  %5.1f = %4.1f+%5.1f+%4.1f  %5.2fx        %+5.1f%s%s\n",
                    round, before.rss, before.anon, before.file, before.shmem, peak.rss, peak.anon, peak.file, peak.shmem,
                    after.rss, after.anon, after.file, after.shmem, after.rss / anchor.rss, cost,
                    kit::WebView::liveEngines() ? " (web pages left)" : "", failed ? " (pages failed)" : "");
        std::fflush(stdout);
        if (maps && round == 1) {
            printMapDiff("anchor -> highest with a page", anchorMaps, peakMaps);
            printMapDiff("anchor -> at home after", anchorMaps, residentByMapping());
        }
        if (maps && round == rounds && rounds > 1) printMapDiff("anchor -> at home after the last round", anchorMaps, residentByMapping());
    }
    std::sort(afterRatios.begin(), afterRatios.end());
    std::printf("anchor (at home before the first web page) %.1f MiB; at home after the rounds %.2f-%.2fx the anchor "
                "(target <= 1.3x); opening again cost %.1f-%.1f MiB, the first time %.1f MiB\n",
                anchor.rss, afterRatios.front(), afterRatios.back(), *std::min_element(costs.begin() + (costs.size() > 1), costs.end()),
                *std::max_element(costs.begin() + (costs.size() > 1), costs.end()), firstCost);
    std::fflush(stdout);
    kit::Application::shared().setDelegate(nullptr);
    delegate.reset();
    app::PageManager::destroyInstance();
    std::_Exit(0);   // the web engine's threads are not torn down for a benchmark
}
