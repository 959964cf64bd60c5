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

namespace {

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--no-sandbox --disable-gpu --disable-background-networking --disable-component-update");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("patientapp-tests"));
    ::testing::InitGoogleTest(&argc, argv);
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
