/*
 * Runs the registered benchmarks through a console reporter that also keeps each run's figures by
 * name, then divides the figures of each registered pair. Pairs gather in one process-wide list,
 * which must be filled before runWithRatios() walks it after the last benchmark.
 */
#pragma once
// A Google Benchmark main that, after the usual report, prints each figure
// against its anchor measured in the same run: "name / anchor = ratio".
// Benchmarks register their pairs with addRatio() before main runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct RatioPair {
    std::string measured;   // benchmark name (as reported)
    std::string anchor;
    bool byThroughput;      // bytes per second instead of time per iteration
};

// A function-local static is built on first use, so registrations from other files' static
// initialisers work in whatever order they run.
inline std::vector<RatioPair>& ratioPairs() {
    static std::vector<RatioPair> pairs;
    return pairs;
}

// The constant result lets a namespace-scope variable be initialised by the call, which registers
// the pair before main.
inline bool addRatio(std::string measured, std::string anchor, bool byThroughput = false) {
    ratioPairs().push_back({std::move(measured), std::move(anchor), byThroughput});
    return true;
}

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double seconds = 0;         // real time per iteration
        double bytesPerSecond = 0;
        std::map<std::string, double> counters;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions, the median arrives after the single runs under the same run name
            // and overwrites them below; mean and deviation would spoil it.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            Figure f;
            // The adjusted time is in the run's own unit: 2500 us / 1e6 gives 0.0025 s, so pairs
            // with different units compare.
            f.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end()) f.bytesPerSecond = bytes->second;
            for (const auto& [name, counter] : run.counters) f.counters[name] = counter.value;
            figures[run.run_name.str()] = f;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Figure> figures;
};

inline int runWithRatios(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool header = false;
    for (const RatioPair& p : ratioPairs()) {
        auto m = reporter.figures.find(p.measured);
        auto a = reporter.figures.find(p.anchor);
        // A benchmark left out by a filter has no figure, so its pair is skipped.
        if (m == reporter.figures.end() || a == reporter.figures.end()) continue;
        if (!header) {
            std::printf("\nratios against anchors measured in this run:\n");
            header = true;
        }
        // Throughput of 300 against 400 MB/s prints 0.750, higher being faster; 30 against 20 us
        // prints 1.50x, higher being slower. An anchor without a byte rate falls back to time.
        if (p.byThroughput && a->second.bytesPerSecond > 0)
            std::printf("  %-44s %9.1f MB/s  / %-30s %9.1f MB/s = %.3f\n", p.measured.c_str(),
                        m->second.bytesPerSecond / 1e6, p.anchor.c_str(), a->second.bytesPerSecond / 1e6,
                        m->second.bytesPerSecond / a->second.bytesPerSecond);
        else if (a->second.seconds > 0)
            std::printf("  %-44s %9.2f us  / %-30s %9.2f us = %.2fx\n", p.measured.c_str(), m->second.seconds * 1e6,
                        p.anchor.c_str(), a->second.seconds * 1e6, m->second.seconds / a->second.seconds);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#define BENCH_MAIN_WITH_RATIOS() \
    int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
