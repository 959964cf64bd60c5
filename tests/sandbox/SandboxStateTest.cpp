// The back-end's state: SMS codes on the sandbox clock, the seeded
// database and its reset, static files, the nearby-search fixture.

#include "ClientSign.h"

#include "sandbox/Database.h"
#include "sandbox/NearbyPlaces.h"
#include "sandbox/Sandbox.h"
#include "sandbox/StaticFiles.h"
#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

using namespace sandbox;

namespace {

// Defaults to an in-memory database, so a test gets its own unless it passes a path. The start is
// checked with EXPECT_TRUE because gtest's ASSERT macros return void and can't be used in a
// function with a result. A failed start therefore marks the test failed, but the box is still
// returned and the test runs on.
std::unique_ptr<Sandbox> startSandbox(const QString& seedDir = SandboxProcess::seedDir(),
                                      const QString& dbPath = QStringLiteral(":memory:")) {
    Sandbox::Options options;
    options.certsDir = testsupport::certsDir();
    options.seedDir = seedDir;
    options.dbPath = dbPath;
    options.listen = false;
    auto box = std::make_unique<Sandbox>(options);
    QString error;
    EXPECT_TRUE(box->start(&error)) << error.toStdString();
    return box;
}

// A copy of the seed folder to spoil.
bool copySeed(const QString& to) {
    // QFile::copy does not overwrite, so the target must be a folder without these files; the
    // callers pass a new QTemporaryDir. The top-level files are named one by one, and a new one
    // has to be added to this list to be copied.
    const QDir from(SandboxProcess::seedDir());
    for (const QString& name : {QStringLiteral("backend.json"), QStringLiteral("version.json"),
                                QStringLiteral("store.json"), QStringLiteral("nearby.json")}) {
        if (!QFile::copy(from.filePath(name), to + QLatin1Char('/') + name)) return false;
    }
    // QFile::copy creates no folders, so db must exist before the loop. The table files are found
    // by listing the folder, and a new one is copied without a change here.
    QDir(to).mkpath(QStringLiteral("db"));
    for (const QString& name : QDir(from.filePath(QStringLiteral("db"))).entryList(QDir::Files)) {
        if (!QFile::copy(from.filePath(QStringLiteral("db/") + name), to + QStringLiteral("/db/") + name)) return false;
    }
    return true;
}

} // namespace

TEST(SandboxSms, CodesAreSixDigitsSingleUseAndSpacedByAMinute) {
    auto box = startSandbox();
    const QString mobile = QStringLiteral("13800138000");
    // The test is a walk along the sandbox clock, which moves only by the advance calls as far as
    // the test is concerned: the first code at 0 s, refusals at 59 s, a new code at 60 s. Later
    // steps depend on the earlier ones, so their order matters.
    const auto first = box->issueSmsCode(mobile, QStringLiteral("1"));
    ASSERT_FALSE(first.tooSoon);
    EXPECT_EQ(first.code.size(), 6);
    EXPECT_TRUE(std::all_of(first.code.begin(), first.code.end(), [](QChar c) { return c.isDigit(); }));
    EXPECT_EQ(box->sms().last(mobile, QStringLiteral("1")), first.code);

    // Within 60 s the number gets no new code, of whatever type; another
    // number does.
    box->clock().advance(59);
    EXPECT_TRUE(box->issueSmsCode(mobile, QStringLiteral("1")).tooSoon);
    EXPECT_TRUE(box->issueSmsCode(mobile, QStringLiteral("2")).tooSoon);
    EXPECT_FALSE(box->issueSmsCode(QStringLiteral("13800138001"), QStringLiteral("1")).tooSoon);
    // 59 + 1 = 60 s after the first code, the exact boundary, where a new code must be given. This
    // also shows that the refused requests at 59 s did not start the wait again.
    box->clock().advance(1);
    const auto second = box->issueSmsCode(mobile, QStringLiteral("1"));
    ASSERT_FALSE(second.tooSoon);
    EXPECT_EQ(box->sms().last(mobile, QStringLiteral("1")), second.code);

    // Wrong pair or code refused; a right code works once.
    const QString wrong = second.code == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    // This and the refusals below come before the successful consume on purpose: wrong attempts
    // must not use up the valid code.
    EXPECT_FALSE(box->sms().consume(mobile, QStringLiteral("1"), wrong));
    // Two random codes can be equal by chance. Then the first code would be the valid one, and
    // consuming it here would succeed and spoil the checks below.
    if (first.code != second.code) {   // a newer code replaces the older one
        EXPECT_FALSE(box->sms().consume(mobile, QStringLiteral("1"), first.code));
    }
    EXPECT_FALSE(box->sms().consume(QStringLiteral("13900000000"), QStringLiteral("1"), second.code));
    EXPECT_TRUE(box->sms().consume(mobile, QStringLiteral("1"), second.code));
    EXPECT_FALSE(box->sms().consume(mobile, QStringLiteral("1"), second.code));

    // Codes lapse after their lifetime.
    box->clock().advance(61);
    const auto third = box->issueSmsCode(mobile, QStringLiteral("1"));
    // Advances by exactly the lifetime, so the end is exclusive: a code is valid before
    // kLifetimeSeconds have passed and no longer at that second.
    box->clock().advance(SmsCodes::kLifetimeSeconds);
    EXPECT_FALSE(box->sms().isValid(mobile, QStringLiteral("1"), third.code));
    EXPECT_FALSE(box->sms().consume(mobile, QStringLiteral("1"), third.code));
}

TEST(SandboxSeed, HoldsTheHospitalOthersBuildOn) {
    auto box = startSandbox();
    const QVariantList campuses = box->db().rows(QStringLiteral("SELECT hospital_name FROM campuses ORDER BY sort"));
    ASSERT_EQ(campuses.size(), 2);
    bool cendu = false;
    for (const QVariant& c : campuses) {
        const QString name = c.toMap().value(QStringLiteral("hospital_name")).toString();
        EXPECT_GE(name.size(), 5);
        // Collects over the loop whether some campus has this suffix; the order of the two
        // campuses does not matter.
        cendu = cendu || name.endsWith(QStringLiteral("岑渡院区"));
    }
    EXPECT_TRUE(cendu);
    for (const QString& dept : {QStringLiteral("产科"), QStringLiteral("围产医学")})
        EXPECT_GT(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM departments WHERE name = ?"), {dept}).toInt(), 0);
    // Every schedule names a known doctor and department.
    EXPECT_EQ(box->db().scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM schedules s LEFT JOIN doctors d ON d.doctor_id = s.doctor_id"
                  " LEFT JOIN departments p ON p.dept_id = s.dept_id WHERE d.doctor_id IS NULL OR p.dept_id IS NULL"))
                  .toInt(),
              0);
    EXPECT_EQ(box->appId(), QStringLiteral("u_xtr_hxzwzza_neenjxrz"));
}

TEST(SandboxSeed, ResetReturnsToTheSeededState) {
    auto box = startSandbox();
    int hooks = 0;
    // Registered after the start, so only the explicit reset below can raise the counter, which
    // must end at exactly 1. The lines that follow change one kind of state each, and each has its
    // own check after the reset. State newly covered by reset needs both halves here.
    box->addResetHook([&] { ++hooks; });
    ASSERT_TRUE(box->db().exec(QStringLiteral("DELETE FROM campuses")));
    box->issueSmsCode(QStringLiteral("13800138000"), QStringLiteral("1"));
    const QString token = box->sessions().issueToken(5);
    box->clock().advance(3600);
    QString error;
    ASSERT_TRUE(box->faults().add({{"kind", "drop"}}, &error));
    box->versionRecord().insert(QStringLiteral("versionName"), QStringLiteral("9.9"));
    // storeAnswer returns a reference, so this replaces the held answer itself. A list is used
    // because the seeded answer is a map: the isMap check after the reset can pass only if the
    // answer was put back.
    box->storeAnswer() = QVariantList();
    box->switches().checkSign = false;

    ASSERT_TRUE(box->reset(&error)) << error.toStdString();
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM campuses")).toInt(), 2);
    EXPECT_TRUE(box->sms().last(QStringLiteral("13800138000"), QStringLiteral("1")).isEmpty());
    EXPECT_EQ(box->sessions().state(token), Sessions::State::Unknown);
    EXPECT_EQ(box->clock().offsetMs(), 0);
    EXPECT_TRUE(box->faults().list().isEmpty());
    EXPECT_EQ(box->versionRecord().value(QStringLiteral("versionName")).toString(), QStringLiteral("2.1"));
    EXPECT_TRUE(kit::isMap(box->storeAnswer()));
    EXPECT_TRUE(box->switches().checkSign);
    EXPECT_EQ(hooks, 1);
}

// Every table's rows in rowid order, with the AUTOINCREMENT counters.
QStringList dumpTables(Database& db) {
    QStringList dump;
    // sandbox_meta is left out because it holds bookkeeping such as the fingerprint, not seeded
    // rows. SQLite lists its own sqlite_sequence table here too, which is how the AUTOINCREMENT
    // counters get into the dump. Sorting by name keeps two dumps comparable line by line.
    const QVariantList tables = db.rows(QStringLiteral(
        "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name != 'sandbox_meta' ORDER BY name"));
    for (const QVariant& table : tables) {
        const QString name = table.toMap().value(QStringLiteral("name")).toString();
        // Without ORDER BY, SQLite promises no row order, and equal tables could give different
        // dumps. The query needs a rowid, so a table declared WITHOUT ROWID would make it fail.
        for (const QVariant& row : db.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name)))
            dump << name + QLatin1Char(' ') + QString::fromUtf8(kit::json::serialize(row));
    }
    return dump;
}

TEST(SandboxSeed, EveryResetGivesTheRowsOfTheFirstSeeding) {
    Database db;
    // A fixed clock, set before open: seeded dates follow the clock, so with a running one a later
    // seeding could write other times and the dumps would differ without any fault in reset.
    db.setClock([] { return qint64(1'800'000'000'000); });
    QString error;
    ASSERT_TRUE(db.open(QStringLiteral(":memory:"), SandboxProcess::seedDir(), &error)) << error.toStdString();
    const QStringList seeded = dumpTables(db);
    // Guards the comparison below, which would also pass if both dumps were nearly empty.
    ASSERT_GT(seeded.size(), 1000);

    const auto addAccount = [&db] {
        EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO accounts (login_id, mobile) VALUES (?, ?)"),
                            {QStringLiteral("13800138000"), QStringLiteral("13800138000")}));
        return db.lastInsertId();
    };
    // Inserted after the dump was taken, so this row is not in it. The id is the first one the
    // counter gives out after seeding.
    const qint64 firstId = addAccount();
    // The second round resets a database that has already been reset once and has had another
    // account added since, so leftovers of the first reset would show up.
    for (int round = 0; round < 2; ++round) {
        // Deleted rows, changed rows and the added account are three different things to undo; a
        // reset that only inserted missing rows would fail on the orders.
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM campuses")));
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE orders SET state = 'paid', action = 99")));
        ASSERT_TRUE(db.reset(&error)) << error.toStdString();
        // The dump has to come before addAccount, which adds a row and moves the counter.
        EXPECT_EQ(dumpTables(db), seeded) << "round " << round;
        // The counters are the seed's again: a new account gets the same id.
        EXPECT_EQ(addAccount(), firstId) << "round " << round;
    }
}

TEST(SandboxSeed, FileDatabaseKeepsRowsWhileSchemaAndSeedStay) {
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("sandbox.db"));
    ASSERT_TRUE(copySeed(dir.path()));
    int seeded = 0;
    {
        // The inner scopes destroy each sandbox before the next one opens the same database file,
        // so the second start reads what the first one left on disk.
        auto box = startSandbox(dir.path(), dbPath);
        seeded = box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM accounts")).toInt();
        ASSERT_TRUE(box->db().exec(QStringLiteral("INSERT INTO accounts (login_id, mobile) VALUES (?, ?)"),
                                   {QStringLiteral("13800138000"), QStringLiteral("13800138000")}));
    }
    {
        auto box = startSandbox(dir.path(), dbPath);
        EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM accounts")).toInt(), seeded + 1);
    }
    // A changed seed file starts the database again from the seed.
    QFile departments(dir.filePath(QStringLiteral("db/departments.json")));
    ASSERT_TRUE(departments.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The new content has a single department, so a rebuilt database counts 1. The added account
    // must be gone as well, which shows that the whole database was seeded again and not just the
    // changed table.
    departments.write(R"([{"dept_id": "1", "campus": "QHEXXGZ_HJGLVUMS_HBYQ01", "name": "产科"}])");
    departments.close();
    // Declared after dir and so destroyed before it: the sandbox is gone by the time the temporary
    // folder is removed.
    auto box = startSandbox(dir.path(), dbPath);
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM accounts")).toInt(), seeded);
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM departments")).toInt(), 1);
}

TEST(SandboxSeed, AFileOfAnOlderSchemaIsRebuiltSoPatientIdsAreNeverReused) {
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("sandbox.db"));
    {
        // A file as an older sandbox left it: patient ids that a later insert
        // takes again, and that schema's fingerprint.
        auto box = startSandbox(SandboxProcess::seedDir(), dbPath);
        Database& db = box->db();
        // CREATE TABLE AS copies the rows but not keys or AUTOINCREMENT. It only keeps the
        // patients while their table is dropped and made again in the older form.
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE patients_old AS SELECT * FROM patients")));
        ASSERT_TRUE(db.exec(QStringLiteral("DROP TABLE patients")));
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE patients (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, name TEXT)")));
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO patients SELECT id, account_id, name FROM patients_old")));
        // The next start compares this fingerprint with its own. Without the change the file would
        // pass as current and keep the altered table.
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE sandbox_meta SET value = 'an older schema' WHERE key = 'fingerprint'")));
    }
    auto box = startSandbox(SandboxProcess::seedDir(), dbPath);
    Database& db = box->db();
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'patients'")).toString().contains(QStringLiteral("AUTOINCREMENT")));
    // The rebuild must also remove tables that the present schema does not know.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'patients_old'")).toInt(), 0);
    const qint64 highest = db.scalar(QStringLiteral("SELECT MAX(id) FROM patients")).toLongLong();
    // The highest id is the one at risk. With ids up to 9, deleting 9 lets a plain INTEGER PRIMARY
    // KEY give 9 out again, as it takes the largest present id plus one; AUTOINCREMENT remembers 9
    // and gives 10.
    ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM patients WHERE id = ?"), {highest}));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO patients (account_id, name) VALUES (4, '陈红')")));
    EXPECT_GT(db.lastInsertId(), highest);
}

TEST(SandboxSeed, BadSeedFilesStopTheStartWithAReason) {
    // Each row spoils one file and names a word the error must contain, so the message has to
    // point at the cause: an unknown column, a wrong JSON shape, an unknown table or an unreadable
    // file. The content for nosuchtable is a valid empty array, which leaves the file's name as
    // the only thing wrong.
    const struct {
        const char* file;
        QByteArray content;
        const char* mentions;
    } cases[] = {
        {"db/doctors.json", R"([{"doctor_id": "1", "name": "x", "campus": "c", "shoe_size": 42}])", "shoe_size"},
        {"db/doctors.json", R"({"doctor_id": "1"})", "array"},
        {"db/doctors.json", "[1, 2]", "not an object"},
        {"db/nosuchtable.json", "[]", "nosuchtable"},
        {"backend.json", "{broken", "backend.json"},
    };
    for (const auto& c : cases) {
        // A new copy for each case, so that exactly one file is bad and an earlier case cannot
        // cause the failure.
        QTemporaryDir dir;
        ASSERT_TRUE(copySeed(dir.path()));
        QFile f(dir.filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        Sandbox::Options options;
        options.certsDir = testsupport::certsDir();
        options.seedDir = dir.path();
        options.listen = false;
        // Built directly, since startSandbox expects the start to succeed.
        Sandbox box(options);
        QString error;
        EXPECT_FALSE(box.start(&error)) << c.file;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.mentions))) << error.toStdString();
    }
}

TEST(SandboxStaticFiles, ServesFilesInsideTheFolderOnly) {
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("static"));
    QDir().mkpath(root + QStringLiteral("/pages"));
    QFile page(root + QStringLiteral("/pages/a b.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p>hi</p>");
    page.close();
    // Lies next to the served folder, one level above its root, and is what the ".." paths and the
    // link below try to reach.
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.txt")), root + QStringLiteral("/pages/link.txt")));
    // The hidden file really exists, so its expected 403 is a refusal and not the answer for a
    // missing file.
    QFile hidden(root + QStringLiteral("/.env"));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();

    const StaticFiles files(root);
    // Doubled slashes count as one. A missing file and a folder both give 404, with no listing.
    // Paths with "..", also written with backslashes, links leading outside and dot files give
    // 403. "/pages/.." is refused although it leads no further than the root itself.
    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/pages/a b.html", 200},
        {"//pages//a b.html", 200},
        {"/pages/missing.html", 404},
        {"/pages", 404},
        {"/", 404},
        {"/../secret.txt", 403},
        {"/pages/../../secret.txt", 403},
        {"/pages/..", 403},
        {"/pages/link.txt", 403},
        {"/.env", 403},
        {"/pages\\..\\..\\secret.txt", 403},
    };
    for (const auto& c : cases) {
        const HttpResponse r = files.serve(QString::fromUtf8(c.path));
        EXPECT_EQ(r.status, c.status) << c.path;
        // Several of the paths contain the word too, so this also fails if an error body repeats
        // the requested path.
        EXPECT_FALSE(r.body.contains("secret")) << c.path;
    }
    const HttpResponse ok = files.serve(QStringLiteral("/pages/a b.html"));
    EXPECT_EQ(ok.body, "<p>hi</p>");
    EXPECT_EQ(ok.contentType, "text/html; charset=utf-8");
}

TEST(SandboxNearby, PlacesAroundTheAskedCentreWithinTheRadius) {
    auto box = startSandbox();
    NearbyPlaces& nearby = box->nearby();
    const double lat = 30.274085, lng = 120.155070;
    // The search takes its numbers as text. Six decimals reproduce both coordinates exactly, so
    // the distances below are measured from the same centre that was asked for.
    const QString la = QString::number(lat, 'f', 6), ln = QString::number(lng, 'f', 6);

    for (const QString& keyword : {QStringLiteral("药店"), QStringLiteral("银行"), QStringLiteral("酒店"), QStringLiteral("加油站")}) {
        const QVariantMap answer = nearby.search(keyword, la, ln, QStringLiteral("1000"), QStringLiteral("0"));
        EXPECT_EQ(answer.value(QStringLiteral("error")).toInt(), 0);
        const QVariantList places = answer.value(QStringLiteral("places")).toList();
        EXPECT_FALSE(places.isEmpty()) << keyword.toStdString();
        for (const QVariant& p : places) {
            const QVariantMap m = p.toMap();
            EXPECT_FALSE(m.value(QStringLiteral("name")).toString().isEmpty());
            // Degrees to metres on a flat approximation: about 111320 m per degree of latitude. A
            // degree of longitude shrinks with the cosine of the latitude, here to about 0.8636 ×
            // 111320 ≈ 96140 m. The half metre added to the limit below absorbs rounding.
            const double dLat = (m.value(QStringLiteral("latitude")).toDouble() - lat) * 111320.0;
            const double dLng = (m.value(QStringLiteral("longitude")).toDouble() - lng) * 111320.0 * std::cos(lat * M_PI / 180);
            EXPECT_LE(std::hypot(dLat, dLng), 1000.5) << m.value(QStringLiteral("name")).toString().toStdString();
        }
    }
    // A wider radius finds the far pharmacy too; a later page is empty.
    const auto count = [&](const QString& radius, const QString& page) {
        return nearby.search(QStringLiteral("药店"), la, ln, radius, page).value(QStringLiteral("places")).toList().size();
    };
    EXPECT_GT(count(QStringLiteral("3000"), QStringLiteral("0")), count(QStringLiteral("1000"), QStringLiteral("0")));
    // Pages count from 0, and the first one holds all the places within 1000 m, so page 1 has
    // nothing left.
    EXPECT_EQ(count(QStringLiteral("1000"), QStringLiteral("1")), 0);
    EXPECT_TRUE(nearby.search(QStringLiteral("书店"), la, ln, {}, {}).value(QStringLiteral("places")).toList().isEmpty());

    // Each row has one missing or wrong argument; the others are good or left as null strings.
    const struct {
        const char* name;
        QString keyword, lat, lng, radius, page;
    } bad[] = {
        {"no keyword", {}, la, ln, {}, {}},
        {"no latitude", QStringLiteral("药店"), {}, ln, {}, {}},
        {"latitude not a number", QStringLiteral("药店"), QStringLiteral("north"), ln, {}, {}},
        {"latitude out of range", QStringLiteral("药店"), QStringLiteral("91"), ln, {}, {}},
        {"negative radius", QStringLiteral("药店"), la, ln, QStringLiteral("-1"), {}},
        {"negative page", QStringLiteral("药店"), la, ln, {}, QStringLiteral("-1")},
    };
    for (const auto& c : bad) {
        const QVariantMap answer = nearby.search(c.keyword, c.lat, c.lng, c.radius, c.page);
        // A missing "error" key reads as 0, so the answer must really carry a non-zero code to
        // pass. The places check is weaker: a missing list reads as an empty one.
        EXPECT_NE(answer.value(QStringLiteral("error")).toInt(), 0) << c.name;
        EXPECT_TRUE(answer.value(QStringLiteral("places")).toList().isEmpty()) << c.name;
    }
}
