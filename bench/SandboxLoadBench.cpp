// The sandbox under many clients at once: 60 and 200 keep-alive HTTPS
// clients each asking for the campus list as fast as they are answered, for
// a few seconds, while a payment provider sends a notice every 50 ms on a
// connection of its own. Reports answered requests a second, the 50th and
// 95th percentile of a request's time (connection included when it needs
// one), requests that failed (503, dropped or never answered), and notices
// that reached the back-end's notice handler (its "fail" for an unknown
// trade counts: the point is that the notice was heard).

#include "sandbox/testing/SandboxProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QByteArray kRequest = "POST /hospital/subhospital/list.json HTTP/1.1\r\nHost: localhost\r\n"
                            "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
const QByteArray kNoticeBody = R"({"out_trade_no":"none","sign":"AAAA","sign_type":"RSA","trade_status":"TRADE_SUCCESS"})";
const QByteArray kNotice = "POST /pay/notify/alipay HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                           "Connection: close\r\nContent-Length: " + QByteArray::number(kNoticeBody.size()) + "\r\n\r\n" + kNoticeBody;

// One client: one request at a time over a kept connection, again on a new
// connection when the server closes it.
struct Client {
    quint16 port = 0;
    QSslConfiguration tls;
    QByteArray request;
    bool once = false;                    // a notice: one request, then done
    std::unique_ptr<QSslSocket> socket;
    QByteArray pending;
    QElapsedTimer started;                // the request under way
    bool waiting = false;
    std::vector<qint64>* times = nullptr;
    int* failed = nullptr;
    int* answered = nullptr;              // set for notices: 400 or 200 from the handler
    bool done = false;

    void connect() {
        socket = std::make_unique<QSslSocket>();
        socket->setSslConfiguration(tls);
        // A socket given up (on its way to deletion) still signals: only the
        // current one is heard.
        QSslSocket* current = socket.get();
        const auto whenCurrent = [this, current](void (Client::*step)()) {
            return [this, current, step] {
                if (socket.get() == current) (this->*step)();
            };
        };
        QObject::connect(current, &QSslSocket::encrypted, current, whenCurrent(&Client::send));
        QObject::connect(current, &QSslSocket::readyRead, current, whenCurrent(&Client::read));
        QObject::connect(current, &QSslSocket::disconnected, current, whenCurrent(&Client::lost));
        QObject::connect(current, &QSslSocket::errorOccurred, current, whenCurrent(&Client::lost));
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, QStringLiteral("localhost"));
    }
    void start() {
        if (!waiting) started.start();
        waiting = true;
        connect();
    }
    void send() {
        if (socket && socket->isEncrypted()) socket->write(request);
    }
    void read() {
        pending += socket->readAll();
        const qsizetype head = pending.indexOf("\r\n\r\n");
        if (head < 0) return;
        const QByteArray lower = pending.left(head).toLower();
        const qsizetype at = lower.indexOf("content-length:");
        const qsizetype length = at < 0 ? 0 : lower.mid(at + 15, lower.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        if (pending.size() < head + 4 + length) return;
        const bool ok = pending.startsWith("HTTP/1.1 200 ") || (answered && pending.startsWith("HTTP/1.1 400 "));
        const bool closing = lower.contains("connection: close");
        pending.remove(0, head + 4 + length);
        waiting = false;
        if (ok) {
            times->push_back(started.nsecsElapsed() / 1000);
            if (answered) ++*answered;
        } else {
            ++*failed;
        }
        if (once) {
            done = true;
            socket->disconnectFromHost();
            return;
        }
        started.start();
        waiting = true;
        if (closing) {
            socket.release()->deleteLater();
            connect();
        } else {
            send();
        }
    }
    void lost() {
        if (!socket || done) return;
        socket.release()->deleteLater();
        if (waiting && !pending.isEmpty()) ++*failed;
        pending.clear();
        if (once) {
            ++*failed;
            done = true;
            return;
        }
        connect();   // the request under way goes again on a new connection
    }
};

qint64 percentile(std::vector<qint64> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_SandboxUnderLoad(benchmark::State& state) {
    const int clients = int(state.range(0));
    constexpr int kSeconds = 5;
    for (auto _ : state) {
        sandbox::SandboxProcess backend;
        QString error;
        if (!backend.start(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        backend.control("POST", QStringLiteral("/ctl/checks"), QVariantMap{{"sign", false}, {"headers", false}});
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(backend.caFile());
        std::vector<qint64> times, noticeTimes;
        int failed = 0, noticeFailed = 0, noticesHeard = 0, noticesSent = 0;
        std::vector<std::unique_ptr<Client>> all;
        for (int i = 0; i < clients; ++i) {
            auto c = std::make_unique<Client>();
            c->port = backend.httpsPort();
            c->tls = tls;
            c->request = kRequest;
            c->times = &times;
            c->failed = &failed;
            c->start();
            all.push_back(std::move(c));
        }
        QElapsedTimer clock;
        clock.start();
        qint64 nextNotice = 0;
        while (clock.elapsed() < kSeconds * 1000) {
            if (clock.elapsed() >= nextNotice) {
                nextNotice += 50;
                auto n = std::make_unique<Client>();
                n->port = backend.httpsPort();
                n->tls = tls;
                n->request = kNotice;
                n->once = true;
                n->times = &noticeTimes;
                n->failed = &noticeFailed;
                n->answered = &noticesHeard;
                n->start();
                all.push_back(std::move(n));
                ++noticesSent;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const qint64 answered = qint64(times.size());
        // What is still under way at the end is neither answered nor failed.
        state.counters["requests_per_s"] = double(answered) / kSeconds;
        state.counters["p50_ms"] = double(percentile(times, 0.50)) / 1000.0;
        state.counters["p95_ms"] = double(percentile(times, 0.95)) / 1000.0;
        state.counters["failed"] = failed;
        state.counters["notices_sent"] = noticesSent;
        state.counters["notices_heard"] = noticesHeard;
        state.counters["notice_p95_ms"] = double(percentile(noticeTimes, 0.95)) / 1000.0;
        for (auto& c : all)
            if (c->socket) c->socket->abort();
        all.clear();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SandboxUnderLoad)->Arg(60)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TEST_CERTS_DIR")) qputenv("TEST_CERTS_DIR", BENCH_CERTS_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
