// The push reader: valid frames (AES bodies, as the push server sends them)
// cut from the byte stream, decrypted, read and handed to a listener on its
// own queue, against a plain memcpy of the same bytes.

#include "BenchRatios.h"

#include "push/NBPacket.h"
#include "push/NBStream.h"
#include "push/NBTransport.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/DispatchQueue.h"

#include <QCoreApplication>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// Encoded frames enter an NBStream as one block, the stream passes the packets to a Counter on a
// serial queue, and the benchmark thread sleeps until the running total is reached, so a timed
// pass includes the listener's work. Both benchmarks set the key before frameBlock builds their
// data. kRatios pairs the two by name and is filled in before main starts the run.
const QByteArray kKey = "5d2e9a0c71b3f84e6a09c2d7b15e3f8a";

// The stream is created with a transport, but the bytes come in through receiveData, so nothing
// here connects or writes.
class NoTransport : public NBTransport {
public:
    void setEvents(Events, kit::DispatchQueue*) override {}
    bool connectToHost(const QString&, quint16, QString*) override { return false; }
    void disconnect() override {}
    void write(const QByteArray&) override {}
};

// The callback runs on the listener queue while the benchmark thread waits, so count, read and
// target change only under m. Set readBodies before adding the counter to a stream, as it is read
// from that queue.
class Counter : public NBStreamDelegate {
public:
    void nbStreamDidReceivePacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBPacket>& p) override {
        std::lock_guard lock(m);
        ++count;
        if (readBodies ? bool(p->messageDict()) : p->hasMessage()) ++read;
        // Until waitFor raises it, target holds the previous total: with 64 frames a pass, packet
        // 65 may notify with nobody waiting. Nothing is lost, as waitFor checks count itself.
        if (count >= target) cv.notify_all();
    }
    void waitFor(long n) {
        std::unique_lock lock(m);
        target = n;
        cv.wait(lock, [&] { return count >= n; });
    }
    std::mutex m;
    std::condition_variable cv;
    long count = 0;
    long read = 0;   // frames whose body was read
    long target = 0;
    bool readBodies = false;   // the listener reads each body into a dictionary
};

// `frames` frames of a typical push message, back to back.
QByteArray frameBlock(int frames) {
    QByteArray block;
    for (int i = 0; i < frames; ++i) {
        NBPacket p;
        p.setMessageType(3);
        p.setMessageId(std::uint32_t(1000 + i));
        p.setEncryptType(NBEncryptTypeAES);
        p.setMessageDict(QVariantMap{{"id", 7000 + i},
                                     {"title", QString::fromUtf8("就诊提醒")},
                                     {"content", QString::fromUtf8("您预约的心血管内科门诊将于明天上午九点开始，请提前到达。")},
                                     {"type", "1"},
                                     {"time", "2026-03-02 09:00:00"}});
        block += p.streamData();
    }
    return block;
}

void BM_PushReaderValidFrames(benchmark::State& state) {
    kit::Settings::set(QStringLiteral("pushAESKey"), QString::fromLatin1(kKey));
    const int frames = int(state.range(0));
    const QByteArray block = frameBlock(frames);
    auto stream = NBStream::createWithTransport(std::make_unique<NoTransport>());
    kit::SerialQueue queue(QStringLiteral("bench.push.listener"));
    auto counter = std::make_shared<Counter>();
    counter->readBodies = state.range(1) != 0;
    stream->addDelegate(counter, &queue);
    // count is never reset, so the total to wait for grows with each pass: 64, 128, 192.
    long expected = 0;
    for (auto _ : state) {
        stream->receiveData(block);
        expected += frames;
        counter->waitFor(expected);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * block.size());
    if (counter->read != counter->count) state.SkipWithError("frames whose body was not read");
    // The stream is declared before the queue and outlives it, so the delegate comes off while its
    // queue still exists.
    stream->removeDelegate(counter.get());
}
// Arguments: frames a read, and whether the listener reads the bodies.
BENCHMARK(BM_PushReaderValidFrames)->Args({64, 0})->Args({256, 0})->Args({256, 1})->UseRealTime();

void BM_MemcpyOfTheSameBytes(benchmark::State& state) {
    kit::Settings::set(QStringLiteral("pushAESKey"), QString::fromLatin1(kKey));
    const QByteArray block = frameBlock(int(state.range(0)));
    QByteArray target(block.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(target.data(), block.constData(), size_t(block.size()));
        // Without these two the compiler could drop a copy whose result is not used.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * block.size());
}
BENCHMARK(BM_MemcpyOfTheSameBytes)->Arg(64)->Arg(256)->UseRealTime();

// The names must match the registered ones exactly: function, arguments, then the real_time that
// UseRealTime appends.
const bool kRatios =
    bench::addRatio("BM_PushReaderValidFrames/64/0/real_time", "BM_MemcpyOfTheSameBytes/64/real_time", true) &&
    bench::addRatio("BM_PushReaderValidFrames/256/0/real_time", "BM_MemcpyOfTheSameBytes/256/real_time", true) &&
    bench::addRatio("BM_PushReaderValidFrames/256/1/real_time", "BM_MemcpyOfTheSameBytes/256/real_time", true);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runWithRatios(argc, argv);
}
