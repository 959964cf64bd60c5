// The app starts without the web engine: the executable names none of the
// engine's libraries (nor what only the engine brings) among the libraries
// the loader maps at start, and the engine's own library is built beside it
// for WebView to load when the first web page opens.

#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QStringList neededLibraries(const QString& file) {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), file});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0) return {};
    QStringList needed;
    static const QRegularExpression line(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
    auto it = line.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput()));
    while (it.hasNext()) needed << it.next().captured(1);
    return needed;
}

} // namespace

TEST(ExecutableLink, AppDoesNotLoadTheWebEngineAtStart) {
    const QString app = QStringLiteral(PATIENTAPP_EXECUTABLE);
    ASSERT_TRUE(QFileInfo::exists(app)) << app.toStdString();
    const QStringList needed = neededLibraries(app);
    ASSERT_FALSE(needed.isEmpty()) << "readelf gave no NEEDED entries for " << app.toStdString();
    // Qt Core is there, so the reading works; the rest must not be.
    EXPECT_TRUE(needed.filter(QStringLiteral("libQt6Core")).size() == 1) << needed.join(u' ').toStdString();
    for (const char* engineOnly : {"WebEngine", "WebChannel", "Qt6Quick", "Qt6Qml", "Qt6Positioning", "Qt6OpenGL"})
        EXPECT_TRUE(needed.filter(QLatin1String(engineOnly)).isEmpty())
            << engineOnly << " is loaded at start: " << needed.join(u' ').toStdString();
}

// Libraries nothing uses before the first frame are loaded when first used,
// not mapped and bound by the loader at start.
TEST(ExecutableLink, AppLoadsLaterWhatTheFirstFrameDoesNotUse) {
    const QStringList needed = neededLibraries(QStringLiteral(PATIENTAPP_EXECUTABLE));
    ASSERT_FALSE(needed.filter(QStringLiteral("libQt6Core")).isEmpty()) << needed.join(u' ').toStdString();
    struct Case { const char* library; const char* loadedBy; };
    const Case cases[] = {
        {"libcrypto", "kit/foundation/CryptoOnDemand.cpp, at the first signature, key or cipher"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(needed.filter(QLatin1String(c.library)).isEmpty())
            << c.library << " is loaded at start; it is meant to come through " << c.loadedBy << ": "
            << needed.join(u' ').toStdString();
}

TEST(ExecutableLink, EngineLibraryBringsTheWebEngineAndItsEntryPoint) {
    const QString module = QStringLiteral(KIT_WEBVIEW_LIBRARY);
    ASSERT_TRUE(QFileInfo::exists(module)) << module.toStdString();
    EXPECT_FALSE(neededLibraries(module).filter(QStringLiteral("WebEngine")).isEmpty());
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), module});
    ASSERT_TRUE(nm.waitForFinished(30000));
    EXPECT_TRUE(nm.readAllStandardOutput().contains(" T kit_create_web_engine"));
}
