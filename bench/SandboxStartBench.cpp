// From launching the sandbox to its ready line (schema, seed, three listeners).

#include "sandbox/testing/SandboxProcess.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_SandboxStart(benchmark::State& state) {
    for (auto _ : state) {
        sandbox::SandboxProcess backend;
        QString error;
        // A failed start ends the loop after its message is recorded; SkipWithError alone does not
        // leave a range-for loop.
        if (!backend.start(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        // Shutdown is kept off the clock, so each iteration times start() only.
        state.PauseTiming();
        backend.stop();
        state.ResumeTiming();
    }
}
// Wall time, since this process's CPU time would miss work done in the sandbox's own process.
BENCHMARK(BM_SandboxStart)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TEST_CERTS_DIR")) qputenv("TEST_CERTS_DIR", BENCH_CERTS_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
