// Hospital information: the campuses of the parent hospital.

#include "sandbox/Area.h"
#include "sandbox/Database.h"
#include "sandbox/Routes.h"
#include "sandbox/Sandbox.h"

namespace sandbox {

namespace {

void registerHospitalApi(ApiRoutes& routes) {
    routes.add(QStringLiteral("/hospital/subhospital/list.json"), [](ApiContext& c) {
        QVariantList items;
        for (const QVariant& row : c.db.rows(QStringLiteral(
                 "SELECT hospital_flag, hospital_name FROM campuses ORDER BY sort, hospital_flag"))) {
            const QVariantMap r = row.toMap();
            items.append(QVariantMap{{QStringLiteral("hospitalFlag"), r.value(QStringLiteral("hospital_flag"))},
                                     {QStringLiteral("hospitalName"), r.value(QStringLiteral("hospital_name"))}});
        }
        return ApiReply::ok({{QStringLiteral("items"), items}});
    });
}

} // namespace

Area hospitalArea() {
    return {QStringLiteral("hospital"),
            {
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
            },
            {QStringLiteral("campuses.json"), QStringLiteral("departments.json")},
            registerHospitalApi};
}

} // namespace sandbox
