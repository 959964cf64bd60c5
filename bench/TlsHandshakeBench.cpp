// TLS handshakes with the sandbox's HTTPS port: a batch of 1, 3 or 8 clients
// connect at once (the app's launch opens three connections at once), each on
// a thread of its own so that the clients' side does not put them in a row,
// each checking the sandbox's certificate against the test authority the way
// the app does; the batch ends when every client is encrypted. Besides the wall time
// per batch it reports the sandbox process's own CPU time per handshake
// (user + system from /proc, all its threads), which the client's work
// does not touch.

#include "sandbox/testing/SandboxProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <benchmark/benchmark.h>
#include <atomic>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// User + system CPU seconds of a process, ended threads included.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();   // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

sandbox::SandboxProcess& backend() {
    static sandbox::SandboxProcess process;
    return process;
}

void BM_SandboxTlsHandshakes(benchmark::State& state) {
    const int clients = int(state.range(0));
    auto& sandbox = backend();
    if (!sandbox.isRunning()) {
        QString error;
        if (!sandbox.start(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(sandbox.caFile()));
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);

    // A few handshakes first so that lazily loaded parts on both sides are in.
    for (int i = 0; i < 3; ++i) {
        QSslSocket warm;
        warm.setSslConfiguration(tls);
        warm.connectToHostEncrypted(QStringLiteral("127.0.0.1"), sandbox.httpsPort());
        warm.waitForEncrypted(5000);
    }

    const double cpuBefore = cpuSeconds(sandbox.processId());
    qint64 handshakes = 0;
    std::atomic<int> failed{0};
    const quint16 port = sandbox.httpsPort();
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&tls, &failed, port] {
                QSslSocket peer;
                peer.setSslConfiguration(tls);
                peer.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
                if (!peer.waitForEncrypted(10000)) ++failed;
                peer.abort();
            });
        }
        for (auto& t : threads) t.join();
        if (failed > 0) {
            state.SkipWithError("a handshake failed");
            return;
        }
        handshakes += clients;
    }
    // Let the sandbox finish with the closed sockets before its time is read.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double cpu = cpuSeconds(sandbox.processId()) - cpuBefore;
    state.counters["sandbox_ms_per_handshake"] = handshakes > 0 ? cpu * 1000.0 / double(handshakes) : 0;
    state.counters["handshakes"] = double(handshakes);
}
BENCHMARK(BM_SandboxTlsHandshakes)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SandboxTlsHandshakes)->Arg(3)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SandboxTlsHandshakes)->Arg(8)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TEST_CERTS_DIR")) qputenv("TEST_CERTS_DIR", BENCH_CERTS_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    backend().stop();
    return 0;
}
