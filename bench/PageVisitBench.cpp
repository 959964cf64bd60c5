// Memory after visiting every page: the app launched offscreen as a
// returning user, every page of the page list opened in turn, then home
// again. Resident memory (after handing freed memory back to the system) at
// home before the visit is the anchor; printed are the figure right after
// the last page, back at home, and back at home once more after a second
// round with the router's pool unbounded (every screen ever opened kept).

#include "app/AppGuider.h"
#include "app/PageManager.h"
#include "app/VTAppDelegate.h"
#include "push/PushScreens.h"
#include "session/FlagManager.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Application.h"
#include "kit/ui/ViewControllerRegistry.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

// One turn of the app: time moves on by `seconds` on the manual clock and
// everything due runs.
void turn(double seconds) {
    kit::test::advance(seconds);
    kit::test::settle();
}

double residentMiB() {
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

QString homePage(app::PageManager* pm) {
    for (const app::StackInfoPtr& info : pm->dataNaviCfg())
        if (info->type == app::StackTypeTab) return info->rootID;
    return {};
}

// Opens every page, then home; the memory right after the last page.
double visitAll(app::PageManager* pm, const QStringList& pages, const QString& home) {
    for (const QString& id : pages) {
        pm->gotoPage(id);
        turn(1);
    }
    const double afterLast = residentMiB();
    pm->gotoPage(home);
    turn(1);
    turn(1);
    return afterLast;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    QTemporaryDir data;
    kit::Bundle::setDataDirectory(data.path());
    kit::Bundle::setResourcePath(QStringLiteral(PATIENTAPP_SOURCE_DIR "/resources"));
    kit::UserDefaults::resetStandard();
    session::FlagManager::setDiskFlag(false, app::AppGuider::firstOpenFlagKey());
    kit::Scheduler::instance().setManual(true);

    registerPushScreens(kit::ViewControllerRegistry::shared());
    auto* delegate = new app::VTAppDelegate;
    kit::Application& application = kit::Application::shared();
    application.setDelegate(delegate);
    application.launch();
    for (int i = 0; i < 5; ++i) turn(1);

    app::PageManager* pm = app::PageManager::shareInstance();
    QStringList pages = pm->dataPageCfg().keys();
    std::sort(pages.begin(), pages.end());
    const QString home = homePage(pm);
    // A first round builds what any visit builds once (fonts, images, code).
    visitAll(pm, pages, home);
    const double atHome = residentMiB();
    const double afterLast = visitAll(pm, pages, home);
    const double backHome = residentMiB();
    const qsizetype pooled = pm->controllerPool().size();

    pm->setRecentScreenLimit(100000);
    visitAll(pm, pages, home);
    const double unboundedHome = residentMiB();
    const qsizetype unboundedPooled = pm->controllerPool().size();

    std::printf("memory after visiting all %lld pages (resident, MiB)\n", static_cast<long long>(pages.size()));
    std::printf("  at home before the visit (anchor)        %7.1f\n", atHome);
    std::printf("  right after the last page                %7.1f = %.3fx\n", afterLast, afterLast / atHome);
    std::printf("  back at home, pool of %2lld screens         %7.1f = %.3fx\n", static_cast<long long>(pooled),
                backHome, backHome / atHome);
    std::printf("  back at home, unbounded pool of %2lld       %7.1f = %.3fx\n",
                static_cast<long long>(unboundedPooled), unboundedHome, unboundedHome / atHome);
    std::fflush(stdout);
    application.setDelegate(nullptr);
    delete delegate;
    return 0;
}
