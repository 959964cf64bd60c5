/*
 * Writes values through UserDefaults, makes the store read its file again, and checks that kinds,
 * contents and file permissions hold up, also when a save fails. Apart from one second instance
 * that stands in for a restarted process, the tests share the standard() instance and its file in
 * Bundle::dataDirectory(). The usual path is setValue(), then reload(), then a typed getter, so
 * that the later reads depend on what reached the disk. Two tests count directory entries or keys,
 * so they need a data directory and store without leftovers from other tests.
 */
#include "kit/foundation/AtomicFile.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace kit;

namespace {
QStringList dataDirEntries() {
    // Hidden entries are listed too, so a leftover temporary file with a dot name would show up in
    // the result.
    return QDir(Bundle::dataDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}
} // namespace

TEST(UserDefaults, ValuesSurviveRestartWithTheirKinds) {
    auto& d = UserDefaults::standard();
    const QVariantMap card{{"no", "6222"}, {"primary", true}, {"count", 3}};
    EXPECT_TRUE(d.setValue("pushtoken", QString("0a1b2c")));
    EXPECT_TRUE(d.setValue("number", 42));
    // 2^53 is 9007199254740992, far beyond 32 bits, so narrowing to int anywhere on the way to the
    // file would change it.
    EXPECT_TRUE(d.setValue("big", qint64(1) << 53));
    // A whole-valued double: it must come back as Double and not turn into an integer because it
    // has no fraction.
    EXPECT_TRUE(d.setValue("real", 1.0));
    EXPECT_TRUE(d.setValue("flag", false));
    EXPECT_TRUE(d.setValue("digits", QString("42")));
    // The explicit length 7 is needed, since a QByteArray built from the bare literal would stop
    // at the leading zero byte and be empty.
    EXPECT_TRUE(d.setValue("userInfo", QByteArray("\x00\x01\xffKARC", 7)));
    EXPECT_TRUE(d.setValue("keyDiskSave", card));
    EXPECT_TRUE(d.setValue("searchHistory", QStringList{"内科", "眼科"}));

    d.reload();

    EXPECT_EQ(d.value("pushtoken").typeId(), QMetaType::QString);
    // It went in as an int; integers come back from the file as 64-bit values, also inside the
    // nested map below.
    EXPECT_EQ(d.value("number").typeId(), QMetaType::LongLong);
    EXPECT_EQ(d.integerForKey("number"), 42);
    EXPECT_EQ(d.integerForKey("big"), qint64(1) << 53);
    EXPECT_EQ(d.value("real").typeId(), QMetaType::Double);
    EXPECT_EQ(d.value("flag").typeId(), QMetaType::Bool);
    EXPECT_FALSE(d.boolForKey("flag"));
    // Shows that the false above is a stored value and not merely the answer for a missing key.
    EXPECT_TRUE(d.contains("flag"));
    EXPECT_EQ(d.value("digits").typeId(), QMetaType::QString);
    EXPECT_EQ(d.dataForKey("userInfo"), QByteArray("\x00\x01\xffKARC", 7));
    EXPECT_TRUE(d.dataForKey("pushtoken").isNull());   // text is not data
    QVariantMap back = d.dictionaryForKey("keyDiskSave");
    EXPECT_EQ(back.value("no").toString(), "6222");
    EXPECT_EQ(back.value("primary").typeId(), QMetaType::Bool);
    EXPECT_EQ(back.value("count").typeId(), QMetaType::LongLong);
    EXPECT_EQ(d.stringArrayForKey("searchHistory"), (QStringList{"内科", "眼科"}));

    EXPECT_TRUE(d.remove("pushtoken"));
    // The removal has to be in the file as well, otherwise reading it again would bring the old
    // token back.
    d.reload();
    EXPECT_FALSE(d.value("pushtoken").isValid());
    EXPECT_TRUE(d.stringForKey("pushtoken").isNull());
    EXPECT_EQ(d.integerForKey("number"), 42);
}

TEST(UserDefaults, DatesComeBackAsStoredAfterARestart) {
    auto& d = UserDefaults::standard();
    // One date lies before 1970, one is a leap day and one is past the 32-bit limit of 2038; the
    // .999 and .001 seconds would expose rounding to whole seconds.
    const QDateTime dates[] = {
        QDateTime(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc()),
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), QTimeZone::utc()),
        QDateTime(QDate(2100, 7, 1), QTime(12, 0, 0, 1), QTimeZone::utc()),
    };
    for (const QDateTime& when : dates) {
        ASSERT_TRUE(d.setValue("when", when));
        // Compared before and after reload(), so that a difference can be pinned on the value in
        // memory or on its stored form.
        EXPECT_EQ(d.value("when").toDateTime(), when) << when.toString(Qt::ISODateWithMs).toStdString();
        d.reload();
        EXPECT_EQ(d.value("when").toDateTime(), when) << when.toString(Qt::ISODateWithMs).toStdString();
    }
}

TEST(UserDefaults, FileIsOwnerOnlyAndKeysAreNotPaths) {
    auto& d = UserDefaults::standard();
    const QStringList keys{"a/b", "../escape", "..\\x\\y", "/abs", "keyForUserDefaultsForPushMessage/42"};
    // The key's length serves as its value, so mixed-up keys would be noticed: "a/b" holds 3 and
    // "../escape" holds 9.
    for (const QString& key : keys) ASSERT_TRUE(d.setValue(key, key.size()));

    // Five keys full of separators still give exactly one file; a key used as a path would add an
    // entry here or outside the directory.
    EXPECT_EQ(dataDirEntries(), QStringList{"UserDefaults.plist"});
    EXPECT_FALSE(QFileInfo::exists(Bundle::dataDirectory() + "/../escape"));
    const auto perms = QFileInfo(d.filePath()).permissions();
    EXPECT_EQ(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_TRUE(perms & QFile::ReadOwner && perms & QFile::WriteOwner);

    d.reload();
    for (const QString& key : keys) EXPECT_EQ(d.integerForKey(key), key.size()) << key.toStdString();
}

TEST(UserDefaults, CrashBeforeRenameLeavesTheOldFile) {
    auto& d = UserDefaults::standard();
    ASSERT_TRUE(d.setValue("cardNumber", QString("1001")));
    // The raw bytes are kept, so that the comparison after the failed save covers the whole file
    // and not just one key.
    const QByteArray before = AtomicFile::read(d.filePath());

    // A stray temporary file from an earlier crash is ignored.
    QFile stray(d.filePath() + ".a1B2c3");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("half a fi");
    stray.close();

    // The switch stays on until it is turned off below, so both setValue() and the synchronize()
    // after it fail.
    AtomicFile::setFailBeforeRenameForTesting(true);
    EXPECT_FALSE(d.setValue("cardNumber", QString("2002")));
    EXPECT_EQ(d.stringForKey("cardNumber"), "2002");   // kept in memory
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(AtomicFile::read(d.filePath()), before);

    // A second instance on the same path knows just what is on disk, which imitates a restart
    // while d keeps its unsaved change.
    UserDefaults restarted(d.filePath());
    EXPECT_EQ(restarted.stringForKey("cardNumber"), "1001");

    // Once writing works again, the pending change lands.
    AtomicFile::setFailBeforeRenameForTesting(false);
    EXPECT_TRUE(d.synchronize());
    d.reload();
    EXPECT_EQ(d.stringForKey("cardNumber"), "2002");
}

TEST(UserDefaults, RefusesWhatIsNotAPropertyListValue) {
    auto& d = UserDefaults::standard();
    ASSERT_TRUE(d.setValue("k", 1));
    EXPECT_FALSE(d.setValue("k", kit::null()));
    // One invalid element is enough to refuse the whole list; a refused value leaves the earlier 1
    // in place.
    EXPECT_FALSE(d.setValue("k", QVariantList{1, QVariant()}));
    EXPECT_EQ(d.integerForKey("k"), 1);
    EXPECT_TRUE(d.setValue("k", QVariant()));   // invalid removes
    EXPECT_FALSE(d.contains("k"));
}

TEST(UserDefaults, UnreadableFileStartsEmpty) {
    QFile f(Bundle::dataDirectory() + "/UserDefaults.plist");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bplist00 but not really a property list at all");
    // Closing flushes the bytes, so the reload() below sees the damaged content.
    f.close();
    auto& d = UserDefaults::standard();
    d.reload();
    EXPECT_TRUE(d.keys().isEmpty());
    // The damaged content must not block later saves: a new value replaces it and survives another
    // reload.
    EXPECT_TRUE(d.setValue("selectBranch", QString("x")));
    d.reload();
    EXPECT_EQ(d.stringForKey("selectBranch"), "x");
}

TEST(UserDefaults, ConcurrentWritersLoseNothing) {
    auto& d = UserDefaults::standard();
    std::vector<std::thread> threads;
    // Four threads with 25 distinct keys each, "t0-0" to "t3-24", make the 100 keys expected
    // below; an update overwritten by another thread would lower that count.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &d] {
            for (int i = 0; i < 25; ++i) d.setValue(QString("t%1-%2").arg(t).arg(i), i);
        });
    // The threads have to be finished before the file is read again, or the count could be taken
    // too early.
    for (auto& th : threads) th.join();
    d.reload();
    EXPECT_EQ(d.keys().size(), 100);
    EXPECT_EQ(d.integerForKey("t3-24"), 24);
}
