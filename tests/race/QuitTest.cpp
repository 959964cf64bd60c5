// Quitting with work in flight must end the process at once and cleanly (also
// under AddressSanitizer): the probe quits with a request, timers, a push
// connection and a store write live.

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

TEST(QuitTest, QuittingWithWorkInFlightEndsCleanly) {
    for (int run = 0; run < 3; ++run) {
        QProcess probe;
        probe.start(QStringLiteral(QUIT_PROBE_PATH), {});
        ASSERT_TRUE(probe.waitForStarted());
        const bool ended = probe.waitForFinished(60000);
        const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput() + probe.readAllStandardError());
        if (!ended) probe.kill();
        ASSERT_TRUE(ended) << "the exit hangs:\n" << output.toStdString();
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.toStdString();
        // 2: the work was not all live when it quit.
        EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("AddressSanitizer"))) << output.toStdString();
    }
}
