#include "Database.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlRecord>
#include <cstdio>

namespace sandbox {

namespace {

QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void report(const QString& what, const QString& sql, const QSqlError& error) {
    std::fprintf(stderr, "sandbox: %s failed: %s [%s]\n", qPrintable(what),
                 qPrintable(error.text()), qPrintable(sql.simplified().left(200)));
}

} // namespace

const QStringList& Database::schema() {
    // Columns named "extra" hold a JSON object of further reply keys, kept
    // with the JSON types the replies need.
    static const QStringList statements = {
        QStringLiteral("CREATE TABLE sandbox_meta (key TEXT PRIMARY KEY, value TEXT)"),
        // Accounts of the app's users; filled by registration (no seed rows yet).
        QStringLiteral("CREATE TABLE accounts ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " login_id TEXT NOT NULL UNIQUE,"
                       " mobile TEXT,"
                       " password_md5 TEXT,"       // upper-case MD5 of the password
                       " created_at INTEGER,"      // sandbox clock, ms
                       " extra TEXT)"),
        // Login tokens: state is "active", "expired" or "elsewhere".
        QStringLiteral("CREATE TABLE tokens ("
                       " token TEXT PRIMARY KEY,"
                       " account_id INTEGER NOT NULL,"
                       " state TEXT NOT NULL DEFAULT 'active',"
                       " issued_at INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX tokens_account ON tokens (account_id)"),
        // SMS codes per (mobile, type); single use.
        QStringLiteral("CREATE TABLE sms_codes ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " mobile TEXT NOT NULL,"
                       " type TEXT NOT NULL,"
                       " code TEXT NOT NULL,"
                       " issued_at INTEGER NOT NULL,"   // sandbox clock, ms
                       " expires_at INTEGER NOT NULL,"
                       " used INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX sms_codes_target ON sms_codes (mobile, type)"),
        // Campuses of the parent hospital; hospital_flag is the campus code.
        QStringLiteral("CREATE TABLE campuses ("
                       " hospital_flag TEXT PRIMARY KEY,"
                       " hospital_id TEXT NOT NULL,"
                       " hospital_name TEXT NOT NULL,"
                       " sort INTEGER NOT NULL DEFAULT 0,"
                       " latitude TEXT,"
                       " longitude TEXT,"
                       " address TEXT,"
                       " phone TEXT,"
                       " extra TEXT)"),
        QStringLiteral("CREATE TABLE departments ("
                       " dept_id TEXT PRIMARY KEY,"
                       " campus TEXT NOT NULL,"
                       " group_name TEXT,"
                       " name TEXT NOT NULL,"
                       " sort INTEGER NOT NULL DEFAULT 0,"
                       " extra TEXT)"),
        QStringLiteral("CREATE TABLE doctors ("
                       " doctor_id TEXT PRIMARY KEY,"
                       " name TEXT NOT NULL,"
                       " campus TEXT NOT NULL,"
                       " dept_id TEXT,"
                       " technical_title TEXT,"
                       " academic_title TEXT,"
                       " photo TEXT,"
                       " feature TEXT,"
                       " introduction TEXT,"
                       " extra TEXT)"),
        // Clinic sessions; day_offset counts days from the sandbox's today.
        QStringLiteral("CREATE TABLE schedules ("
                       " shift_case_id TEXT PRIMARY KEY,"
                       " doctor_id TEXT NOT NULL,"
                       " dept_id TEXT NOT NULL,"
                       " day_offset INTEGER NOT NULL,"
                       " apm TEXT NOT NULL,"
                       " clinic_type INTEGER NOT NULL DEFAULT 0,"
                       " price INTEGER NOT NULL DEFAULT 0,"       // fen
                       " status INTEGER NOT NULL DEFAULT 4,"      // 4 bookable
                       " order_num INTEGER NOT NULL DEFAULT 0,"
                       " extra TEXT)"),
        QStringLiteral("CREATE INDEX schedules_doctor ON schedules (doctor_id)"),
        // Banners of the home page per campus; picture and url may be paths
        // on the sandbox itself ("/images/..."), answered as full addresses.
        QStringLiteral("CREATE TABLE banners ("
                       " id INTEGER PRIMARY KEY,"
                       " campus TEXT NOT NULL,"
                       " sort INTEGER NOT NULL DEFAULT 0,"
                       " title TEXT,"
                       " picture TEXT,"
                       " url TEXT)"),
        // Addresses of the hospital's article pages by type ("geturl").
        QStringLiteral("CREATE TABLE article_pages ("
                       " type INTEGER PRIMARY KEY,"
                       " url TEXT NOT NULL)"),
    };
    return statements;
}

Database::Database() {
    static QAtomicInteger<int> counter;
    m_connectionName = QStringLiteral("sandbox-%1").arg(counter.fetchAndAddRelaxed(1));
}

Database::~Database() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::connection() const { return QSqlDatabase::database(m_connectionName, false); }

bool Database::open(const QString& path, const QString& seedDir, QString* error) {
    m_seedDir = seedDir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(path);
    if (!db.open()) {
        if (error) *error = QStringLiteral("cannot open database %1: %2").arg(path, db.lastError().text());
        return false;
    }
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (path != QLatin1String(":memory:")) {
        exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    // Keep an earlier run's rows when schema and seed are unchanged.
    if (tableNames().contains(QStringLiteral("sandbox_meta"))
        && scalar(QStringLiteral("SELECT value FROM sandbox_meta WHERE key = 'fingerprint'")).toString()
               == seedFingerprint()) {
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
    for (const QString& table : tableNames()) {
        if (!exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(table)))) {
            db.rollback();
            if (error) *error = m_lastError;
            return false;
        }
    }
    if (!createSchema(error) || !loadSeed(error)) {
        db.rollback();
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        return false;
    }
    exec(QStringLiteral("INSERT INTO sandbox_meta (key, value) VALUES ('fingerprint', ?)"), {seedFingerprint()});
    const bool ok = db.commit();
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (!ok && error) *error = db.lastError().text();
    return ok;
}

bool Database::createSchema(QString* error) {
    for (const QString& statement : schema()) {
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
    for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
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
        if (!columns.contains(it.key())) {
            if (error) *error = QStringLiteral("table %1 has no column %2").arg(table, it.key());
            return false;
        }
        names << quoted(it.key());
        marks << QStringLiteral("?");
        const QVariant& v = it.value();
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
    for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        hash.addData(file.toUtf8());
        if (f.open(QIODevice::ReadOnly)) hash.addData(f.readAll());
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool Database::prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        report(QStringLiteral("prepare"), sql, q.lastError());
        return false;
    }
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
    q.setForwardOnly(true);
    QVariantList out;
    if (!prepareAndRun(q, sql, values)) return out;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QVariantMap m;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            m.insert(r.fieldName(i), v.isNull() ? kit::null() : v);
        }
        out.append(m);
    }
    return out;
}

QVariantMap Database::row(const QString& sql, const QVariantList& values) {
    const QVariantList all = rows(sql, values);
    return all.isEmpty() ? QVariantMap() : all.first().toMap();
}

QVariant Database::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!prepareAndRun(q, sql, values) || !q.next()) return {};
    return q.value(0);
}

bool Database::transaction(const std::function<bool()>& work) {
    QSqlDatabase db = connection();
    if (!db.transaction()) return work();
    if (work()) return db.commit();
    db.rollback();
    return false;
}

} // namespace sandbox
