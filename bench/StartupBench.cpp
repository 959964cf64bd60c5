// Start to first frame and peak memory at the first frame, whole processes:
// the app against a bare Qt window with one label, run in turn (A B A B ...)
// in the same minute, offscreen and, where Xvfb is installed, under a
// virtual X server; as a returning user, at a first launch (the guide), and
// with the sandbox back-end answering. Each process ends at its first frame
// (KIT_EXIT_AFTER_FIRST_FRAME). Prints medians and the median of the
// pairwise ratios app / bare window.
//
//   startup_bench [runs] [--beside COMMAND] [--instructions] [--app PATH]
//
// runs: pairs a case (default 9). --beside runs COMMAND (through sh, e.g.
// "ctest --test-dir build -j 4") for as long as the benchmark runs, started
// before the first case, to time the start on a busy machine. --instructions
// counts instead the instructions each process runs to its first frame
// (all threads, under valgrind's callgrind, three runs a side, medians):
// a figure a busy machine does not move. --app times another build of the
// app (an earlier one, to compare) in place of this build's.

#include "FrameStamp.h"
#include "GuideSeen.h"

#include "sandbox/testing/SandboxProcess.h"

#include <QCoreApplication>
#include <QDir>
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
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double seconds = 0;        // to the first frame (the child's stamp), else to its end
    double exitSeconds = 0;    // to the child's end, as this process sees it
    bool stamped = false;
    double cpuSeconds = 0;   // user + system, all threads
    double peakMiB = 0;
    long minorFaults = 0;
    bool ok = false;
};

// Runs `program` with `env` added to this process's environment; the wall
// time and the child's peak resident memory.
Run runOnce(const QString& program, const QStringList& env) {
    static QTemporaryDir stamps;
    const QString stampFile = stamps.filePath(QStringLiteral("frame"));
    QFile::remove(stampFile);
    std::vector<QByteArray> envBytes;
    for (char** e = environ; *e; ++e) envBytes.emplace_back(*e);
    for (const QString& kv : env) envBytes.push_back(kv.toLocal8Bit());
    envBytes.push_back(QByteArray("KIT_FIRST_FRAME_STAMP_FILE=") + QFile::encodeName(stampFile));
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
    const long long start = bench::monotonicNs();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp.data()) != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.exitSeconds = double(bench::monotonicNs() - start) / 1e9;
    const std::optional<double> frame = bench::stampedSeconds(stampFile, start);
    run.stamped = frame.has_value();
    run.seconds = frame.value_or(run.exitSeconds);
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.minorFaults = usage.ru_minflt;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The instructions `program` runs to its first frame, counted by callgrind;
// 0 when valgrind is missing or the run failed.
double instructionsOnce(const QString& program, const QStringList& env) {
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("callgrind.out"));
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env) e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(e);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QStringLiteral("valgrind"), {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + file, program});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) return 0;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("summary:") || line.startsWith("totals:")) return line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    return 0;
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
    std::vector<double> appTime, bareTime, appMem, bareMem, timeRatio, memRatio, appCpu, bareCpu, cpuRatio, appFaults,
        bareFaults, appExit, bareExit;
    int failures = 0;
    int unstamped = 0;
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
        // Both to the frame, or (a child without the stamp) both to the end.
        const bool stamped = a.stamped && b.stamped;
        const double at = stamped ? a.seconds : a.exitSeconds, bt = stamped ? b.seconds : b.exitSeconds;
        if (!stamped) ++unstamped;
        appTime.push_back(at);
        bareTime.push_back(bt);
        appExit.push_back(a.exitSeconds);
        bareExit.push_back(b.exitSeconds);
        appMem.push_back(a.peakMiB);
        bareMem.push_back(b.peakMiB);
        timeRatio.push_back(at / bt);
        memRatio.push_back(a.peakMiB / b.peakMiB);
        appCpu.push_back(a.cpuSeconds);
        bareCpu.push_back(b.cpuSeconds);
        if (b.cpuSeconds > 0) cpuRatio.push_back(a.cpuSeconds / b.cpuSeconds);
        appFaults.push_back(double(a.minorFaults));
        bareFaults.push_back(double(b.minorFaults));
    }
    std::printf("%-44s  first frame %6.3f s vs %6.3f s = %4.2fx   peak %6.1f MiB vs %6.1f MiB = %4.2fx   (%zu pairs%s%s)\n",
                qPrintable(c.name), median(appTime), median(bareTime), median(timeRatio), median(appMem),
                median(bareMem), median(memRatio), appTime.size(),
                failures ? qPrintable(QStringLiteral(", %1 failed").arg(failures)) : "",
                unstamped ? qPrintable(QStringLiteral(", %1 timed to the process's end").arg(unstamped)) : "");
    std::printf("%-44s  cpu %6.3f s vs %6.3f s = %4.2fx   page faults %6.0f vs %6.0f   first-frame ratio range %4.2f-%4.2fx\n", "",
                median(appCpu), median(bareCpu), median(cpuRatio), median(appFaults), median(bareFaults),
                timeRatio.empty() ? 0 : *std::min_element(timeRatio.begin(), timeRatio.end()),
                timeRatio.empty() ? 0 : *std::max_element(timeRatio.begin(), timeRatio.end()));
    std::printf("%-44s  to the process's end %6.3f s vs %6.3f s = %4.2fx\n", "", median(appExit), median(bareExit),
                median(bareExit) > 0 ? median(appExit) / median(bareExit) : 0.0);
    std::fflush(stdout);
}

void countCase(const Case& c, const QString& app, const QString& bare, const QStringList& common) {
    std::vector<double> appIr, bareIr;
    for (int i = 0; i < 3; ++i) {
        QTemporaryDir data;
        if (c.prepare) c.prepare(data.path());
        const QStringList env = common + c.appEnv + QStringList{QStringLiteral("PATIENTAPP_DATA_DIR=") + data.path()};
        const double a = instructionsOnce(app, env), b = instructionsOnce(bare, common);
        if (a > 0 && b > 0) {
            appIr.push_back(a);
            bareIr.push_back(b);
        }
    }
    if (appIr.empty()) {
        std::printf("%-44s  no count (valgrind missing, or a run failed)\n", qPrintable(c.name));
        return;
    }
    std::printf("%-44s  instructions to the first frame %6.1f M vs %6.1f M = %4.2fx   (%zu runs a side)\n",
                qPrintable(c.name), median(appIr) / 1e6, median(bareIr) / 1e6, median(appIr) / median(bareIr), appIr.size());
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
    const QString builtApp = QStringLiteral(STARTUP_APP);
    int runs = 9;
    bool instructions = false;
    QString beside, appOverride;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--instructions") == 0) instructions = true;
        else if (qstrcmp(argv[i], "--beside") == 0 && i + 1 < argc) beside = QString::fromLocal8Bit(argv[++i]);
        else if (qstrcmp(argv[i], "--app") == 0 && i + 1 < argc) appOverride = QString::fromLocal8Bit(argv[++i]);
        else if (atoi(argv[i]) > 0) runs = atoi(argv[i]);
    }
    const QString app = appOverride.isEmpty() ? builtApp : appOverride;
    // The work beside: its own process group, ended with the benchmark.
    QProcess besideWork;
    if (!beside.isEmpty()) {
        besideWork.setStandardOutputFile(QProcess::nullDevice());
        besideWork.setStandardErrorFile(QProcess::nullDevice());
        besideWork.setChildProcessModifier([] { ::setpgid(0, 0); });
        besideWork.start(QStringLiteral("sh"), {QStringLiteral("-c"), beside});
        besideWork.waitForStarted();
        std::printf("beside: %s (started before the first case)\n", qPrintable(beside));
    }
    struct EndBeside {
        QProcess& p;
        ~EndBeside() {
            if (p.state() == QProcess::NotRunning) return;
            ::kill(-pid_t(p.processId()), SIGTERM);
            if (!p.waitForFinished(5000)) ::kill(-pid_t(p.processId()), SIGKILL);
            p.waitForFinished(5000);
        }
    } endBeside{besideWork};
    const QString bare = QStringLiteral(STARTUP_BARE);
    const QString certs = QStringLiteral(BENCH_CERTS_DIR);

    QFile keyFile(certs + QStringLiteral("/backend_public.b64"));
    const QString backendKey = keyFile.open(QIODevice::ReadOnly) ? QString::fromLatin1(keyFile.readAll()).trimmed() : QString();
    // As the demo runs it: the sandbox's authority trusted besides the system's.
    const QStringList appSettings = {QStringLiteral("PATIENTAPP_EXTRACAFILE=") + certs + QStringLiteral("/ca.pem"),
                                     QStringLiteral("PATIENTAPP_BACKENDPUBLICKEY=") + backendKey};

    const QStringList offscreenCommon = {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("KIT_EXIT_AFTER_FIRST_FRAME=1")};
    if (instructions) {
        std::printf("instructions to the first frame, app vs a bare Qt window, offscreen\n");
        countCase({QStringLiteral("offscreen, returning user"), appSettings, bench::storeGuideSeen}, app, bare, offscreenCommon);
        countCase({QStringLiteral("offscreen, first launch (guide)"), appSettings, {}}, app, bare, offscreenCommon);
        return 0;
    }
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
