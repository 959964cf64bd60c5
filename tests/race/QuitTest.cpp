// Quitting with work in flight must end the process at once and cleanly (also
// under AddressSanitizer): the probe quits with a request, timers, a push
// connection and a store write live; the app's own launch is closed by its
// user while its requests, TLS set-up and picture decoding are under way.

#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Bundle.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a probe to its end, which must come (no hang), be normal with status
// 0, and bring no sanitizer report.
void expectCleanEnd(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(program, arguments);
    ASSERT_TRUE(probe.waitForStarted());
    const bool ended = probe.waitForFinished(60000);
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput() + probe.readAllStandardError());
    if (!ended) probe.kill();
    ASSERT_TRUE(ended) << "the exit hangs:\n" << output.toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("AddressSanitizer"))) << output.toStdString();
}

} // namespace

TEST(QuitTest, QuittingWithWorkInFlightEndsCleanly) {
    // Status 2: the work was not all live when it quit.
    for (int run = 0; run < 3; ++run) expectCleanEnd(QStringLiteral(QUIT_PROBE_PATH), {});
}

// The app launched as the executable does, against the sandbox, its window
// closed some milliseconds after its first frame: at once (the requests wait
// for the TLS set-up), while the first requests connect, and once the home
// page's requests and pictures are done and only kept-alive connections are
// left. The probe also fails (4) when a thread running network connections
// outlives the application object.
TEST(QuitTest, ClosingTheAppDuringItsLaunchEndsCleanly) {
    sandbox::SandboxProcess backend;
    QString error;
    ASSERT_TRUE(backend.start(&error)) << error.toStdString();
    backend.applyToAppSettings();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* key : {"baseURL", "extraCAFile", "pushHost", "pushPort", "storeLookupURL", "mapSearchURL",
                            "backendPublicKey"}) {
        const QString k = QString::fromLatin1(key);
        env.insert(kit::Settings::environmentName(k), kit::Settings::string(k));
    }

    struct Case {
        bool returning;   // no guide: the home page and its requests at once
        int closeAfterMs;
    };
    const Case cases[] = {{true, 0}, {true, 30}, {true, 60}, {true, 120}, {true, 400},
                          {false, 0}, {false, 60}, {false, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.returning ? "returning user" : "first launch") << ", closed "
                                        << c.closeAfterMs << " ms after the first frame");
        QTemporaryDir data;
        env.insert(QStringLiteral("PATIENTAPP_DATA_DIR"), data.path());
        QStringList arguments{QString::number(c.closeAfterMs)};
        if (c.returning) arguments << QStringLiteral("--returning");
        expectCleanEnd(QStringLiteral(LAUNCH_QUIT_PROBE_PATH), arguments, env);
    }
}
