// The sandbox's peak memory while 40 HTTPS peers each announce a 16 MiB
// body and send it as fast as the sandbox reads: the whole process's high
// water mark (VmHWM), read from /proc after the flood.

#include "sandbox/testing/SandboxProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslSocket>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// One thread drives all the client sockets against a sandbox running as its own process, so each
// waiting loop has to pump the event loop for any peer to advance. The run goes through three
// stages: every handshake is completed, the bodies are fed in small portions, and the answers are
// collected and counted. Index i means the same connection in peers, sent and answers.
constexpr int kPeers = 40;
constexpr qint64 kBody = 16 * 1024 * 1024;

// The kernel gives the figure in kB: "VmHWM:  204800 kB" loses its six-character label, is trimmed
// and split to "204800", and becomes 200.0 MiB. A result of -1 means the file could not be opened
// or had no such line.
double peakMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmHWM:")) continue;
        return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void BM_SandboxPeakMemoryUnderBodyFlood(benchmark::State& state) {
    const QByteArray chunk(256 * 1024, 'x');
    for (auto _ : state) {
        sandbox::SandboxProcess backend;
        QString error;
        if (!backend.start(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        std::vector<std::unique_ptr<QSslSocket>> peers;
        std::vector<qint64> sent(kPeers, 0);
        for (int i = 0; i < kPeers; ++i) {
            auto peer = std::make_unique<QSslSocket>();
            peer->setPeerVerifyMode(QSslSocket::VerifyNone);
            peer->connectToHostEncrypted(QStringLiteral("127.0.0.1"), backend.httpsPort());
            peers.push_back(std::move(peer));
        }
        QElapsedTimer handshakes;
        handshakes.start();
        int encrypted = 0;
        while (encrypted < kPeers && handshakes.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Counted afresh on each pass, so a peer whose connection drops again is not taken for
            // a finished one.
            encrypted = 0;
            for (auto& peer : peers) encrypted += peer->isEncrypted() ? 1 : 0;
        }
        if (encrypted < kPeers) {
            state.SkipWithError(("TLS handshakes done: " + QByteArray::number(encrypted)).constData());
            return;
        }
        // Only the headers are queued here; the announced length is the full body, which the loop
        // below supplies.
        for (auto& peer : peers)
            peer->write("POST /upload/commonupload HTTP/1.1\r\nContent-Length: " + QByteArray::number(kBody) + "\r\n\r\n");
        // Keep every open peer's queue topped up until all are done or closed.
        QElapsedTimer clock;
        clock.start();
        std::vector<QByteArray> answers(kPeers);
        for (;;) {
            for (int i = 0; i < kPeers; ++i) answers[i] += peers[i]->readAll();
            bool busy = false;
            for (int i = 0; i < kPeers; ++i) {
                QSslSocket& peer = *peers[i];
                // sent counts bytes handed to the socket, not bytes that have left it. A peer
                // drops out once it is closed or its whole body is queued.
                if (peer.state() != QAbstractSocket::ConnectedState || sent[i] >= kBody) continue;
                busy = true;
                // Both the plain and the encrypted queue count towards the 512 KiB mark. One more
                // 256 KiB chunk keeps a peer's backlog near 768 KiB at most, so this process does
                // not hold 40 whole bodies.
                if (peer.encryptedBytesToWrite() + peer.bytesToWrite() < 2 * chunk.size()) {
                    const qint64 n = qMin<qint64>(chunk.size(), kBody - sent[i]);
                    peer.write(chunk.constData(), n);
                    sent[i] += n;
                }
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!busy || clock.elapsed() > 60000) break;
        }
        int refused = 0, answered = 0, fullySent = 0;
        for (int i = 0; i < kPeers; ++i) {
            // Only peers still without an answer are waited for, 200 ms each, so 40 silent ones
            // add about 8 seconds.
            if (answers[i].isEmpty()) peers[i]->waitForReadyRead(200);
            answers[i] += peers[i]->readAll();
            refused += answers[i].startsWith("HTTP/1.1 503") ? 1 : 0;
            answered += answers[i].startsWith("HTTP/1.1 200") ? 1 : 0;
            fullySent += sent[i] == kBody ? 1 : 0;
        }
        state.counters["answered"] = answered;
        state.counters["fully_sent"] = fullySent;
        // Read while backend is still in scope, since the /proc entry goes away with the process.
        state.counters["peak_MiB"] = peakMiB(backend.processId());
        state.counters["refused"] = refused;
        state.counters["seconds"] = clock.elapsed() / 1000.0;
    }
}
BENCHMARK(BM_SandboxPeakMemoryUnderBodyFlood)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // A directory already set by the caller is kept; the built-in one only fills the gap.
    if (qEnvironmentVariableIsEmpty("TEST_CERTS_DIR")) qputenv("TEST_CERTS_DIR", BENCH_CERTS_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
