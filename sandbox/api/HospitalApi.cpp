// Hospital information: the campuses of the parent hospital.

#include "sandbox/Database.h"
#include "sandbox/Routes.h"
#include "sandbox/Sandbox.h"

namespace sandbox {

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

} // namespace sandbox
