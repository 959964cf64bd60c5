#pragma once
// One area of the back-end in one place: its tables, the seed files that
// fill them, its API paths, its GET services and its control requests.
// Each area is a file under api/ with a function that answers its Area;
// Areas.cpp lists them.
//
//     Area newsArea() {
//         return {QStringLiteral("news"),
//                 {QStringLiteral("CREATE TABLE articles (...)")},
//                 {QStringLiteral("articles.json")},        // data/db/<table>.json
//                 registerNewsApi, nullptr, nullptr};
//     }

#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <vector>

namespace sandbox {

class ApiRoutes;
class Database;
class HttpRoutes;

struct Area {
    QString name;
    // CREATE statements of the area's tables and indexes.
    QStringList tables;
    // Seed files under <seed>/db/, each named after the table it fills.
    QStringList seedFiles;
    void (*api)(ApiRoutes&) = nullptr;        // POST paths on the HTTPS port
    void (*services)(HttpRoutes&) = nullptr;  // GET paths beside the API
    void (*control)(HttpRoutes&) = nullptr;   // requests on the control port
    // Runs once the seed is loaded, with the sandbox clock's time then: for
    // seed rows whose times count from the moment they were loaded.
    void (*seeded)(Database&, qint64 loadedAtMs) = nullptr;
    // Runs before each request on any port: brings rows that change with
    // time up to the sandbox clock's `nowMs`.
    void (*catchUp)(Database&, qint64 nowMs) = nullptr;
};

// Every area, in the order their tables are made.
const std::vector<Area>& areas();

// The areas (one function each, in api/ and beside the sandbox's plumbing).
Area sandboxControlArea();
Area serviceArea();
Area coreArea();
Area accountArea();
Area hospitalArea();
Area doctorsArea();
Area newsArea();
Area patientsArea();
Area ordersArea();
Area paymentArea();
Area triageArea();
Area recordsArea();
Area visitsArea();
Area extraSlotsArea();

} // namespace sandbox
