/*
 * Runs the sandbox's SQLite database: makes the schema from the areas' statements, fills it from
 * JSON seed files and offers short calls for running SQL. open() comes first, since statements run
 * on the connection it registers. It keeps the rows of an existing database whose fingerprint
 * still matches, and otherwise calls reset(). The first reset rebuilds everything from the files
 * and copies the rows to memory; later ones put that copy back. A failed statement shows in the
 * return value, with its text in m_lastError and on stderr.
 */
#include "Database.h"

#include "Area.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlRecord>
#include <cstdio>

namespace sandbox {

namespace {

// Table and column names cannot be bound like values, so they are put into the SQL text in this
// form. An inner quote is doubled: a"b becomes "a""b".
QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The name of a table's copy in seed_copy (SQLite keeps the sqlite_ names).
QString seedCopyOf(const QString& table) {
    return quoted(table == QLatin1String("sqlite_sequence") ? QStringLiteral("kept_sqlite_sequence") : table);
}

void report(const QString& what, const QString& sql, const QSqlError& error) {
    // Whitespace is collapsed and the statement cut to 200 characters, so a long CREATE stays on
    // one log line.
    std::fprintf(stderr, "sandbox: %s failed: %s [%s]\n", qPrintable(what),
                 qPrintable(error.text()), qPrintable(sql.simplified().left(200)));
}

} // namespace

const QStringList& Database::schema() {
    // Built once, on the first call. The order counts twice: createSchema() runs the statements in
    // it, and seedFingerprint() hashes them in it, so reordering areas makes an existing database
    // be rebuilt.
    static const QStringList statements = [] {
        QStringList all = {QStringLiteral("CREATE TABLE sandbox_meta (key TEXT PRIMARY KEY, value TEXT)")};
        for (const Area& area : areas()) all += area.tables;
        return all;
    }();
    return statements;
}

QStringList Database::seedFiles() {
    QStringList files;
    for (const Area& area : areas()) files += area.seedFiles;
    return files;
}

Database::Database() {
    // Qt keeps connections in one registry for the whole process, and adding a name again replaces
    // the earlier connection. The counter gives each Database a name of its own.
    static QAtomicInteger<int> counter;
    m_connectionName = QStringLiteral("sandbox-%1").arg(counter.fetchAndAddRelaxed(1));
}

Database::~Database() {
    {
        // The handle lives in its own block so that it is gone before removeDatabase(), which
        // warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// The false asks for the handle without opening a closed connection. Qt ties a connection to the
// thread that made it, so work handed to another thread must not come through here.
QSqlDatabase Database::connection() const { return QSqlDatabase::database(m_connectionName, false); }

bool Database::open(const QString& path, const QString& seedDir, QString* error) {
    m_seedDir = seedDir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(path);
    if (!db.open()) {
        if (error) *error = QStringLiteral("cannot open database %1: %2").arg(path, db.lastError().text());
        return false;
    }
    // SQLite keeps this setting per connection and not in the file, so it is needed on each open.
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // A database in memory has no journal file to put in WAL mode. With WAL, NORMAL syncs less
    // often; a power cut may lose the latest commits but does not corrupt the file.
    if (path != QLatin1String(":memory:")) {
        exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    // The seed rows as loaded, kept beside the database in memory: later
    // resets put them back instead of reading and inserting the seed files
    // again (a test resets before each case).
    m_seedCopy = exec(QStringLiteral("ATTACH DATABASE ':memory:' AS seed_copy"));
    // No rows are copied yet, so the first reset() after opening goes through rebuild(), even when
    // the rows found below are kept. If the attach failed, every reset does.
    m_seedCopyFilled = false;
    // Keep an earlier run's rows when schema and seed are unchanged.
    if (tableNames().contains(QStringLiteral("sandbox_meta"))
        && scalar(QStringLiteral("SELECT value FROM sandbox_meta WHERE key = 'fingerprint'")).toString()
               == seedFingerprint()) {
        // Rows changed by the earlier run stay as it left them, because the fingerprint covers the
        // schema and the seed files and not the table contents.
        return true;
    }
    return reset(error);
}

QStringList Database::tableNames() const {
    QStringList names;
    QSqlQuery q(connection());
    if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))) {
        while (q.next()) names << q.value(0).toString();
    }
    return names;
}

bool Database::reset(QString* error) {
    QSqlDatabase db = connection();
    exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db.transaction();
    // A rollback takes back the copy made in this transaction too.
    const bool hadSeedCopy = m_seedCopyFilled;
    if (!(hadSeedCopy ? restoreSeedRows(error) : rebuild(error))) {
        db.rollback();
        m_seedCopyFilled = hadSeedCopy;
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        return false;
    }
    // Runs after the rows were copied aside, so the copy holds them as the files give them, and
    // each reset works out their times afresh from its own moment.
    runSeededSteps();
    // Written in the same transaction as the rows: a load that was cut short leaves no matching
    // fingerprint, and the next open() does not mistake it for a complete one.
    exec(QStringLiteral("INSERT INTO sandbox_meta (key, value) VALUES ('fingerprint', ?)"), {seedFingerprint()});
    const bool ok = db.commit();
    if (!ok) {
        db.rollback();
        m_seedCopyFilled = hadSeedCopy;
    }
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (!ok && error) *error = db.lastError().text();
    return ok;
}

// Every table dropped, the schema made and the seed files loaded; the rows
// are then copied aside (with the AUTOINCREMENT counters) for the next reset.
bool Database::rebuild(QString* error) {
    for (const QString& table : tableNames()) {
        if (!exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(table)))) {
            if (error) *error = m_lastError;
            return false;
        }
    }
    if (!createSchema(error) || !loadSeed(error)) return false;
    // Without the attached database there is nowhere to keep a copy; the rebuild itself still
    // counts as done.
    if (!m_seedCopy) return true;
    QStringList kept = tableNames();
    // The meta table belongs to each reset and not to the seed: restoreSeedRows() empties it and
    // reset() writes its row anew.
    kept.removeAll(QStringLiteral("sandbox_meta"));
    // SQLite makes this table only once some table uses AUTOINCREMENT, and tableNames() leaves out
    // the sqlite_ names. It must stay last in the list, for the sake of restoreSeedRows().
    if (tableExists(QStringLiteral("sqlite_sequence"))) kept << QStringLiteral("sqlite_sequence");
    for (const QString& table : std::as_const(kept)) {
        if (!exec(QStringLiteral("DROP TABLE IF EXISTS seed_copy.%1").arg(seedCopyOf(table)))
            || !exec(QStringLiteral("CREATE TABLE seed_copy.%1 AS SELECT * FROM main.%2").arg(seedCopyOf(table), quoted(table)))) {
            if (error) *error = m_lastError;
            return false;
        }
    }
    m_seedCopyTables = kept;
    m_seedCopyFilled = true;
    return true;
}

// The kept seed rows back in their tables (the same columns in the same
// order: the copies were made from these tables); the meta table emptied.
bool Database::restoreSeedRows(QString* error) {
    // Emptied so that the fingerprint row reset() inserts next does not clash with the old one on
    // the primary key.
    bool ok = exec(QStringLiteral("DELETE FROM main.sandbox_meta"));
    for (const QString& table : std::as_const(m_seedCopyTables)) {
        // After a failure the remaining statements are skipped, so m_lastError still holds the
        // first error. Filling AUTOINCREMENT tables moves their counters, which is why
        // sqlite_sequence comes last: with seed ids 1 to 5, the next new row gets 6 after every
        // reset, however many rows were added before.
        ok = ok && exec(QStringLiteral("DELETE FROM main.%1").arg(quoted(table)))
             && exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM seed_copy.%2").arg(quoted(table), seedCopyOf(table)));
    }
    if (!ok && error) *error = m_lastError;
    return ok;
}

// Asks main alone, because the attached copy holds tables of the same names. Unlike tableNames(),
// it also finds the sqlite_ tables.
bool Database::tableExists(const QString& table) const {
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

// Seed rows whose times count from the moment they were loaded: the
// sandbox clock's time now.
void Database::runSeededSteps() {
    // Falls back to the system's time when no clock was given.
    const qint64 loadedAt = m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch();
    for (const Area& area : areas())
        if (area.seeded) area.seeded(*this, loadedAt);
}

bool Database::createSchema(QString* error) {
    for (const QString& statement : schema()) {
        // Stops at the first failure. SQLite's CREATE and DROP take part in transactions, so the
        // rollback in reset() brings back the earlier tables.
        if (!exec(statement)) {
            if (error) *error = QStringLiteral("schema: %1").arg(m_lastError);
            return false;
        }
    }
    return true;
}

bool Database::loadSeed(QString* error) {
    const QDir dir(m_seedDir + QStringLiteral("/db"));
    const QStringList tables = tableNames();
    // A file no area names would be left out unseen: refuse it.
    for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        if (!seedFiles().contains(file)) {
            if (error) *error = QStringLiteral("seed file %1 names no table of any area").arg(file);
            return false;
        }
    }
    for (const QString& file : seedFiles()) {
        // Takes off ".json": "articles.json" fills the table "articles".
        const QString table = file.chopped(5);
        if (!tables.contains(table)) {
            if (error) *error = QStringLiteral("seed file %1 names no table").arg(file);
            return false;
        }
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("cannot read seed file %1").arg(file);
            return false;
        }
        kit::json::ParseError parseError;
        const auto value = kit::json::parse(f.readAll(), &parseError);
        if (!value || !kit::isList(*value)) {
            if (error) {
                *error = QStringLiteral("seed file %1 is not a JSON array%2")
                             .arg(file, value ? QString() : QStringLiteral(": ") + parseError.message);
            }
            return false;
        }
        for (const QVariant& row : value->toList()) {
            if (!kit::isMap(row)) {
                if (error) *error = QStringLiteral("seed file %1 holds a row that is not an object").arg(file);
                return false;
            }
            QString rowError;
            if (!insertRow(table, row.toMap(), &rowError)) {
                if (error) *error = QStringLiteral("seed file %1: %2").arg(file, rowError);
                return false;
            }
        }
    }
    return true;
}

bool Database::insertRow(const QString& table, const QVariantMap& row, QString* error) {
    QSqlRecord columns = connection().record(table);
    if (columns.isEmpty()) {
        if (error) *error = QStringLiteral("no table %1").arg(table);
        return false;
    }
    QStringList names, marks;
    QVariantList values;
    for (auto it = row.begin(); it != row.end(); ++it) {
        // A key without a column is refused and not skipped, so a misspelt name in a seed file
        // shows at once. Columns the row does not name get their defaults.
        if (!columns.contains(it.key())) {
            if (error) *error = QStringLiteral("table %1 has no column %2").arg(table, it.key());
            return false;
        }
        names << quoted(it.key());
        marks << QStringLiteral("?");
        const QVariant& v = it.value();
        // SQLite has no type for JSON values, so they are converted: null is bound as NULL, a map
        // or list is stored as its JSON text and a bool as 1 or 0. {"open": true, "tags": ["a"]}
        // is stored as 1 and the text ["a"].
        if (kit::isNull(v))
            values << QVariant();
        else if (kit::isMap(v) || kit::isList(v))
            values << QString::fromUtf8(kit::json::serialize(v));
        else if (kit::isBool(v))
            values << (v.toBool() ? 1 : 0);
        else
            values << v;
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (!exec(sql, values)) {
        if (error) *error = m_lastError;
        return false;
    }
    return true;
}

QString Database::seedFingerprint() const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& s : schema()) hash.addData(s.toUtf8());
    const QDir dir(m_seedDir + QStringLiteral("/db"));
    for (const QString& file : seedFiles()) {
        QFile f(dir.filePath(file));
        hash.addData(file.toUtf8());
        // A file that cannot be read adds only its name here; it is loadSeed() that reports it as
        // an error.
        if (f.open(QIODevice::ReadOnly)) hash.addData(f.readAll());
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool Database::prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    m_lastError.clear();
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        report(QStringLiteral("prepare"), sql, q.lastError());
        return false;
    }
    // Positions count from 0, so values[0] fills the first "?" of the statement.
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        report(QStringLiteral("statement"), sql, q.lastError());
        return false;
    }
    m_lastInsertId = q.lastInsertId().toLongLong();
    return true;
}

bool Database::exec(const QString& sql, const QVariantList& values) {
    QSqlQuery q(connection());
    return prepareAndRun(q, sql, values);
}

bool Database::exec(const QString& sql, const QVariantMap& named) {
    QSqlQuery q(connection());
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        report(QStringLiteral("prepare"), sql, q.lastError());
        return false;
    }
    // Keys are given without the colon: {"id": 7} fills ":id".
    for (auto it = named.begin(); it != named.end(); ++it) q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        report(QStringLiteral("statement"), sql, q.lastError());
        return false;
    }
    m_lastInsertId = q.lastInsertId().toLongLong();
    return true;
}

QVariantList Database::rows(const QString& sql, const QVariantList& values) {
    QSqlQuery q(connection());
    // Set before the query runs, since it tells the driver not to cache rows for going back; the
    // loop reads each row once.
    q.setForwardOnly(true);
    QVariantList out;
    // An empty list can mean a failure as well as no match; m_lastError is empty after a query
    // that worked.
    if (!prepareAndRun(q, sql, values)) return out;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QVariantMap m;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            // A NULL column keeps its key with a JSON null as the value, the reverse of what
            // insertRow() does, so handlers can pass rows on as JSON.
            m.insert(r.fieldName(i), v.isNull() ? kit::null() : v);
        }
        out.append(m);
    }
    return out;
}

QVariantMap Database::row(const QString& sql, const QVariantList& values) {
    // Reads every match before taking the first, so a query that may match many rows should carry
    // its own LIMIT.
    const QVariantList all = rows(sql, values);
    return all.isEmpty() ? QVariantMap() : all.first().toMap();
}

QVariant Database::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    // No row and a failed statement both give an invalid QVariant, which toInt() and toString()
    // turn into 0 and an empty text.
    if (!prepareAndRun(q, sql, values) || !q.next()) return {};
    return q.value(0);
}

bool Database::transaction(const std::function<bool()>& work) {
    QSqlDatabase db = connection();
    // SQLite refuses a BEGIN inside an open transaction. A nested call then just runs its work as
    // part of the outer one, and its false result undoes nothing unless the outer work returns
    // false as well.
    if (!db.transaction()) return work();
    if (work()) return db.commit();
    db.rollback();
    return false;
}

} // namespace sandbox
