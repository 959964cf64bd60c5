// Start to first frame and peak memory at the first frame, whole processes:
// the app against a bare Qt window with one label, run in turn (A B A B ...)
// in the same minute, offscreen and, where Xvfb is installed, under a
// virtual X server; as a returning user, at a first launch (the guide), and
// with the sandbox back-end answering. Each process ends at its first frame
// (KIT_EXIT_AFTER_FIRST_FRAME). Prints medians and the median of the
// pairwise ratios app / bare window.
//
//   startup_bench [runs]      (default 9 pairs a case)

#include "GuideSeen.h"

#include "sandbox/testing/SandboxProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// Runs `program` with `env` added to this process's environment; the wall
// time and the child's peak resident memory.
Run runOnce(const QString& program, const QStringList& env) {
    std::vector<QByteArray> envBytes;
    for (char** e = environ; *e; ++e) envBytes.emplace_back(*e);
    for (const QString& kv : env) envBytes.push_back(kv.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& b : envBytes) envp.push_back(b.data());
    envp.push_back(nullptr);
    QByteArray path = program.toLocal8Bit();
    char* argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp.data()) != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Case {
    QString name;
    QStringList appEnv;          // besides the common environment
    std::function<void(const QString& dataDir)> prepare;   // per run, on a fresh data directory
};

void runCase(const Case& c, const QString& app, const QString& bare, const QStringList& common, int runs) {
    std::vector<double> appTime, bareTime, appMem, bareMem, timeRatio, memRatio;
    int failures = 0;
    for (int i = -1; i < runs; ++i) {   // the first pair warms the caches and is not counted
        QTemporaryDir data;
        if (c.prepare) c.prepare(data.path());
        QStringList env = common + c.appEnv;
        env << QStringLiteral("PATIENTAPP_DATA_DIR=") + data.path();
        const Run a = runOnce(app, env);
        const Run b = runOnce(bare, common);
        if (!a.ok || !b.ok) {
            ++failures;
            continue;
        }
        if (i < 0) continue;
        appTime.push_back(a.seconds);
        bareTime.push_back(b.seconds);
        appMem.push_back(a.peakMiB);
        bareMem.push_back(b.peakMiB);
        timeRatio.push_back(a.seconds / b.seconds);
        memRatio.push_back(a.peakMiB / b.peakMiB);
    }
    std::printf("%-44s  first frame %6.3f s vs %6.3f s = %4.2fx   peak %6.1f MiB vs %6.1f MiB = %4.2fx   (%zu pairs%s)\n",
                qPrintable(c.name), median(appTime), median(bareTime), median(timeRatio), median(appMem),
                median(bareMem), median(memRatio), appTime.size(),
                failures ? qPrintable(QStringLiteral(", %1 failed").arg(failures)) : "");
    std::fflush(stdout);
}

// A virtual X server on a free display, for as long as it lives.
class Xvfb {
public:
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        for (int n = 90 + int(QCoreApplication::applicationPid() % 50); n < 200; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) continue;
            m_process.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                   QStringLiteral("640x1136x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_process.waitForStarted(5000)) return false;
            for (int i = 0; i < 100; ++i) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                    display = QStringLiteral(":%1").arg(n);
                    return true;
                }
                if (m_process.state() != QProcess::Running) break;
                QThread::msleep(50);
            }
            m_process.kill();
            m_process.waitForFinished();
        }
        return false;
    }
    ~Xvfb() {
        if (m_process.state() == QProcess::Running) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000)) m_process.kill();
        }
    }
    QString display;

private:
    QProcess m_process;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TEST_CERTS_DIR")) qputenv("TEST_CERTS_DIR", BENCH_CERTS_DIR);
    // Output cut short (a pager, `head`) must not end the run before the
    // sandbox and the X server it started are stopped.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication qtApp(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString app = QStringLiteral(STARTUP_APP);
    const QString bare = QStringLiteral(STARTUP_BARE);
    const QString certs = QStringLiteral(BENCH_CERTS_DIR);

    QFile keyFile(certs + QStringLiteral("/backend_public.b64"));
    const QString backendKey = keyFile.open(QIODevice::ReadOnly) ? QString::fromLatin1(keyFile.readAll()).trimmed() : QString();
    // As the demo runs it: the sandbox's authority trusted besides the system's.
    const QStringList appSettings = {QStringLiteral("PATIENTAPP_EXTRACAFILE=") + certs + QStringLiteral("/ca.pem"),
                                     QStringLiteral("PATIENTAPP_BACKENDPUBLICKEY=") + backendKey};

    std::printf("start to first frame and peak memory, app vs a bare Qt window, medians of %d pairs\n", runs);
    auto runAll = [&](const QString& where, const QStringList& common) {
        runCase({where + QStringLiteral(", returning user"), appSettings, bench::storeGuideSeen}, app, bare, common, runs);
        runCase({where + QStringLiteral(", first launch (guide)"), appSettings, {}}, app, bare, common, runs);
    };
    const QStringList offscreen = {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("KIT_EXIT_AFTER_FIRST_FRAME=1")};
    runAll(QStringLiteral("offscreen"), offscreen);

    {
        sandbox::SandboxProcess backend;
        QString error;
        if (backend.start(&error)) {
            QStringList withSandbox = appSettings;
            withSandbox << QStringLiteral("PATIENTAPP_BASEURL=") + backend.baseURL()
                        << QStringLiteral("PATIENTAPP_EXTRACAFILE=") + backend.caFile()
                        << QStringLiteral("PATIENTAPP_PUSHPORT=%1").arg(backend.pushPort());
            runCase({QStringLiteral("offscreen, sandbox answering, returning user"), withSandbox, bench::storeGuideSeen},
                    app, bare, offscreen, runs);
        } else {
            std::printf("sandbox case skipped: %s\n", qPrintable(error));
        }
    }

    Xvfb x;
    if (x.start()) {
        runAll(QStringLiteral("Xvfb"), {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + x.display,
                                        QStringLiteral("KIT_EXIT_AFTER_FIRST_FRAME=1")});
    } else {
        std::printf("Xvfb cases skipped: no Xvfb, or it did not start\n");
    }

    // The executable loads no web engine at start (the check the tests make too).
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), app});
    readelf.waitForFinished();
    const QByteArray dynamic = readelf.readAllStandardOutput();
    std::printf("web engine among the executable's NEEDED libraries: %s\n",
                dynamic.contains("WebEngine") || dynamic.contains("WebChannel") ? "yes" : "no");
    return 0;
}
