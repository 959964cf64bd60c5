// Test main shared by every test executable: one QApplication on the
// offscreen platform, the manual clock, and a fresh data directory per test.

#include "Testing.h"
#include "UiTesting.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/AtomicFile.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecretStore.h"
#include "kit/foundation/UserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What a test writes to standard error (its own lines, Qt's, and the web
// engine's, whose helper processes inherit the same file) is shown only when
// the test fails: the process's standard error goes to an unnamed file, and
// a failed test's part of it is copied to the real one at its end, or when
// the process is ending on a fatal signal (a sanitizer's report, an
// assertion). KIT_TEST_STDERR=show leaves standard error alone.
class QuietUnlessFailed : public ::testing::EmptyTestEventListener {
public:
    static bool install() {
        if (qgetenv("KIT_TEST_STDERR") == "show") return false;
        char name[] = "/tmp/test-stderr-XXXXXX";
        const int file = ::mkstemp(name);
        if (file < 0) return false;
        ::unlink(name);
        const int real = ::dup(STDERR_FILENO);
        if (real < 0 || ::fcntl(file, F_SETFL, O_APPEND) != 0 || ::dup2(file, STDERR_FILENO) < 0) {
            ::close(file);
            if (real >= 0) ::close(real);
            return false;
        }
        ::close(file);
        s_real = real;
        for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM}) {
            struct sigaction action = {};
            action.sa_handler = onFatalSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            sigaction(sig, &action, nullptr);
        }
        return true;
    }

    // A test's part runs from the end of the test before it, so what a
    // suite's set-up wrote comes with its first test.
    void OnTestEnd(const ::testing::TestInfo& info) override {
        std::fflush(stderr);
        if (info.result()->Failed()) copyToRealStderr(info.name());
        s_from = ::lseek(STDERR_FILENO, 0, SEEK_END);
    }
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        std::fflush(stderr);
        if (unit.Failed()) copyToRealStderr("the end of the program");
    }

private:
    // Async-signal-safe: only system calls.
    static void copyToRealStderr(const char* name) {
        const off_t end = ::lseek(STDERR_FILENO, 0, SEEK_END);
        if (s_real < 0 || end <= s_from) return;
        const char head[] = "--- standard error of ";
        const char tail[] = " ---\n";
        writeAll(head, sizeof head - 1);
        writeAll(name, ::strlen(name));
        writeAll(tail, sizeof tail - 1);
        char buffer[16384];
        for (off_t at = s_from; at < end;) {
            const ssize_t n = ::pread(STDERR_FILENO, buffer, size_t(std::min<off_t>(end - at, sizeof buffer)), at);
            if (n <= 0) break;
            writeAll(buffer, size_t(n));
            at += n;
        }
    }
    static void writeAll(const char* p, size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(s_real, p, n);
            if (w <= 0) return;
            p += w;
            n -= size_t(w);
        }
    }
    static void onFatalSignal(int sig) {
        copyToRealStderr("the test under way");
        ::dup2(s_real, STDERR_FILENO);
        ::raise(sig);
    }

    static inline int s_real = -1;
    static inline volatile off_t s_from = 0;
};

class PerTestEnvironment : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        // The app's singletons and hooks start afresh, whatever the test
        // before left (also when it stopped halfway).
        kit::resetAppState();
        m_dir = std::make_unique<QTemporaryDir>();
        kit::Bundle::setDataDirectory(m_dir->path());
        auto& s = kit::Scheduler::instance();
        s.setManual(true);
        s.reset();
        kit::setWallClockBase(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone(8 * 3600)));
        kit::setCurrentTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai")));
        kit::Settings::reload();
        kit::test::resetUi();
        kit::test::runPerTestResets();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        kit::test::settle();
        // Ended while the test's data directory still exists, so what they
        // write on their way out stays in it.
        kit::resetAppState();
        kit::test::settle();
        kit::Scheduler::instance().reset();
        kit::NotificationCenter::defaultCenter().removeAll();
        m_dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace

int main(int argc, char** argv) {
    // Before anything can write (Qt's start-up says things too).
    const bool quiet = QuietUnlessFailed::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--no-sandbox --disable-gpu --disable-background-networking --disable-component-update");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("patientapp-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    // First, so its test ends after the environment's clean-up has written.
    if (quiet) ::testing::UnitTest::GetInstance()->listeners().Append(new QuietUnlessFailed);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestEnvironment);
    // Foundation services start each test afresh: defaults read from the new
    // data directory, secrets kept in memory, the standard screen.
    kit::test::addPerTestReset([] {
        kit::UserDefaults::resetStandard();
        kit::SecretStore::setBackend(kit::SecretStore::Backend::Memory);
        kit::AtomicFile::setFailBeforeRenameForTesting(false);
        kit::Device::reset();
        kit::setCurrentLocaleName({});
    });
    return RUN_ALL_TESTS();
}
