// The push-message store taking a burst of notices from a push queue, each
// added as it arrives, until everything is written. The cost per notice
// should stay the same from 1,000 to 10,000 notices (complexity: linear in
// the total).

#include "push/PushMessage.h"
#include "push/PushMessageManager.h"
#include "push/PushSession.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The notices are built once, outside the timing, and every pass adds the same objects to a store
// made anew for it. Defaults go to a temporary directory, and the session provider reports the
// same user, 42, that addMessage is given. That data directory has to be set before the defaults
// are reset and used.
void BM_PushStoreBurst(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    kit::Bundle::setDataDirectory(dir.path());
    kit::UserDefaults::resetStandard();
    PushSession::setProvider([] { return PushSession::Info{true, QStringLiteral("tok"), QStringLiteral("42")}; });
    QList<std::shared_ptr<PushMessage>> notices;
    for (int i = 0; i < count; ++i) {
        notices << std::make_shared<PushMessage>(QVariantMap{{"title", QStringLiteral("手术通知 %1").arg(i)},
                                                             {"message", QStringLiteral("明早八点手术，请按时到达。")},
                                                             {"time", QStringLiteral("1434067200000")}});
    }
    for (auto _ : state) {
        // Clearing the saved entry and replacing the store go untimed, so that a pass does not
        // start with the notices of the one before. The key ends in the user id used below.
        state.PauseTiming();
        kit::UserDefaults::standard().remove(QStringLiteral("keyForUserDefaultsForPushMessage42"));
        PushMessageManager::resetForTesting();
        auto& store = PushMessageManager::shareInstance();
        state.ResumeTiming();
        for (const auto& n : notices) store.addMessage(n, QStringLiteral("42"));
        // Waiting inside the timed part charges the writes to the burst, not only the calls that
        // add.
        store.waitForPendingWrites();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.SetComplexityN(count);
    PushMessageManager::resetForTesting();
    PushSession::setProvider(nullptr);
}
BENCHMARK(BM_PushStoreBurst)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
