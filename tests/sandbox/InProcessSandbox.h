#pragma once
// A sandbox on the seeded data that listens on no port: tests hand it
// requests through handleHttps() and read its database directly.

#include "ClientSign.h"

#include "sandbox/Sandbox.h"
#include "sandbox/testing/SandboxProcess.h"

#include <memory>

namespace sandbox::testsupport {

// The started sandbox, or nullptr with the reason in `error`.
inline std::unique_ptr<Sandbox> startInProcess(QString* error) {
    Sandbox::Options options;
    options.certsDir = certsDir();
    options.seedDir = SandboxProcess::seedDir();
    options.listen = false;
    options.timeOfDay = QTime(8, 30);   // today's sessions can be booked whenever tests run
    auto box = std::make_unique<Sandbox>(options);
    if (!box->start(error)) return nullptr;
    return box;
}

} // namespace sandbox::testsupport
