// Doctors and their clinic sessions: tables and seed rows; the paths that
// read them come with the doctors' screens.

#include "sandbox/Area.h"

namespace sandbox {

Area doctorsArea() {
    return {QStringLiteral("doctors"),
            {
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
            },
            {QStringLiteral("doctors.json"), QStringLiteral("schedules.json")}};
}

} // namespace sandbox
