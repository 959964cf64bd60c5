// JSON and value readings sit on every request and reply.

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray sampleReply(int rows) {
    QVariantList items;
    for (int i = 0; i < rows; ++i) {
        items << QVariantMap{{"doctorId", qint64(1000000000000LL + i)},
                             {"doctorName", QString::fromUtf8("医生%1").arg(i)},
                             {"deptName", QString::fromUtf8("心血管内科")},
                             {"price", 12.5},
                             {"haoyuanDetailStatus", QString::number(i % 5)},
                             {"isExpert", i % 2 == 0}};
    }
    QVariantMap reply{{"code", "0"}, {"flag", "0"}, {"message", ""},
                      {"data", QVariantMap{{"pageNo", 1}, {"pageSize", 20}, {"items", items}}}};
    return kit::json::serialize(reply);
}

void BM_JsonParse(benchmark::State& state) {
    const QByteArray text = sampleReply(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kit::json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_JsonParse)->Arg(20)->Arg(500);

void BM_JsonSerialize(benchmark::State& state) {
    const QVariant value = *kit::json::parse(sampleReply(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(kit::json::serialize(value));
}
BENCHMARK(BM_JsonSerialize)->Arg(20)->Arg(500);

void BM_IntegerReading(benchmark::State& state) {
    const QVariant text = QStringLiteral("  -1234567abc");
    for (auto _ : state) benchmark::DoNotOptimize(kit::longLongValue(text));
}
BENCHMARK(BM_IntegerReading);

} // namespace

BENCHMARK_MAIN();
