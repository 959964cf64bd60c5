#pragma once
// Where the seed's record times count from. Reports, surgeries and
// prescriptions are written as times from 08:30 of the hospital's day the
// seed is loaded on (UTC+8), the hour the tests' clock starts at: their
// dates follow the sandbox clock and their times of day stay the hours a
// hospital keeps, whenever the sandbox starts. (The queue's tickets and the
// orders count from the moment of loading: they move with the clock.)

#include "sandbox/SandboxClock.h"

#include <QTime>

namespace sandbox {

inline qint64 seededRecordsOrigin(qint64 loadedAtMs) { return SandboxClock::onHospitalDay(loadedAtMs, QTime(8, 30)); }

} // namespace sandbox
