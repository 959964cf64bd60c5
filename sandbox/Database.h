#pragma once
// The sandbox's SQLite database (a file or ":memory:") through Qt Sql: the
// schema, the seed rows from the JSON files of the seed folder, and small
// query helpers for handlers.
//
// Seed files: <seed>/db/<table>.json, named by an area (Area.h), an array of objects whose keys are
// the table's columns. Objects and arrays go into their column as JSON
// text; booleans as 0 and 1. A file database keeps its rows across runs
// while the schema and the seed files stay the same; /ctl/reset always
// starts again from the seed.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace sandbox {

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the database and brings it to the seeded state (or keeps the
    // rows of an earlier run of the same schema and seed).
    bool open(const QString& path, const QString& seedDir, QString* error);
    // Back to the seed: the first time every table is dropped, the schema
    // made and the seed files loaded; later, the seed rows kept from then are
    // put back. Either way the areas' `seeded` steps then run with the clock's
    // time.
    bool reset(QString* error);
    // The time areas' seed rows count from (the sandbox clock).
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }

    QSqlDatabase connection() const;

    // Runs one statement with positional ("?") or named (":name") values.
    // Failures are reported on stderr with the statement, never the values.
    bool exec(const QString& sql, const QVariantList& values = {});
    bool exec(const QString& sql, const QVariantMap& named);
    QVariantList rows(const QString& sql, const QVariantList& values = {});
    QVariantMap row(const QString& sql, const QVariantList& values = {});   // first row or empty
    QVariant scalar(const QString& sql, const QVariantList& values = {});   // first column of the first row
    qint64 lastInsertId() const { return m_lastInsertId; }
    QString lastError() const { return m_lastError; }   // the last statement's, empty when it ran

    // Runs `work` in one transaction; rolled back when it returns false.
    bool transaction(const std::function<bool()>& work);

    // The schema, one statement each: the areas' tables (Area.h).
    static const QStringList& schema();
    // The areas' seed files under <seed>/db/, in order.
    static QStringList seedFiles();
    // Inserts one row from a seed-style object (keys are columns).
    bool insertRow(const QString& table, const QVariantMap& row, QString* error);

private:
    bool prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& values);
    bool createSchema(QString* error);
    bool loadSeed(QString* error);
    bool rebuild(QString* error);
    bool restoreSeedRows(QString* error);
    void runSeededSteps();
    bool tableExists(const QString& table) const;
    QString seedFingerprint() const;
    QStringList tableNames() const;

    QString m_connectionName;
    QString m_seedDir;
    std::function<qint64()> m_nowMs;
    qint64 m_lastInsertId = 0;
    bool m_seedCopy = false;         // the in-memory seed_copy is attached
    bool m_seedCopyFilled = false;   // it holds the seed rows
    QStringList m_seedCopyTables;    // the tables it holds copies of
    QString m_lastError;
};

} // namespace sandbox
