#include "Reachability.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/StartGate.h"

#include <QNetworkInformation>
#include <QObject>
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace kit {

struct Reachability::Monitor {
    std::mutex mutex;
    Handler handler;
    bool running = false;
    quint64 generation = 0;           // one per start(); stale reports are dropped
    Status last = Unknown;
};

namespace {

std::mutex g_mutex;
std::optional<Reachability::Status> g_override;
std::vector<std::weak_ptr<Reachability::Monitor>> g_monitors;
bool g_platformTried = false;

Reachability::Status platformStatus() {
    auto* info = QNetworkInformation::instance();
    if (!info) return Reachability::ViaWiFi;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return Reachability::NotReachable;
    case QNetworkInformation::Reachability::Unknown:
        return Reachability::ViaWiFi;
    default:
        return info->transportMedium() == QNetworkInformation::TransportMedium::Cellular
                   ? Reachability::ViaCellular
                   : Reachability::ViaWiFi;
    }
}

// Main thread: tells one monitor the status when it differs from its last.
void report(const std::shared_ptr<Reachability::Monitor>& m, quint64 generation) {
    Reachability::Status now = Reachability::currentStatus();
    Reachability::Handler handler;
    {
        std::lock_guard lock(m->mutex);
        if (!m->running || m->generation != generation || m->last == now) return;
        m->last = now;
        handler = m->handler;
    }
    if (handler) handler(now);
    NotificationCenter::defaultCenter().post(Reachability::didChangeNotification(), {},
                                             {{QStringLiteral("status"), int(now)}});
}

void reportToAll() {
    std::vector<std::shared_ptr<Reachability::Monitor>> monitors;
    {
        std::lock_guard lock(g_mutex);
        for (auto& w : g_monitors)
            if (auto m = w.lock()) monitors.push_back(m);
    }
    for (auto& m : monitors) {
        quint64 gen;
        {
            std::lock_guard lock(m->mutex);
            gen = m->generation;
        }
        kit::async([m, gen] { report(m, gen); });
    }
}

// The platform's backend is a set of plug-ins that bring their own libraries
// (GIO, D-Bus) and probe the system: some 10 ms of the main thread, which the
// launch's first requests and their answers would wait for. It is loaded once,
// a second after the first frame; until then the status is the one a machine
// without a backend has (reachable), and monitors hear of any difference
// once it is loaded.
constexpr double kPlatformLoadDelay = 1.0;

// Main thread: loads the platform's backend and follows its changes.
void loadPlatform() {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
    auto* info = QNetworkInformation::instance();
    if (!info) return;
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, [] { reportToAll(); });
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, [] { reportToAll(); });
}

// Any thread: has the backend loaded once, after the launch's own work.
void schedulePlatform() {
    {
        std::lock_guard lock(g_mutex);
        if (g_platformTried) return;
        g_platformTried = true;
    }
    startgate::afterFirstFrame([] {
        kit::after(kPlatformLoadDelay, [] {
            loadPlatform();
            reportToAll();
        });
    });
}

} // namespace

Reachability::Reachability() : d(std::make_shared<Monitor>()) {}

Reachability::~Reachability() { stop(); }

void Reachability::setStatusHandler(Handler handler) {
    std::lock_guard lock(d->mutex);
    d->handler = std::move(handler);
}

void Reachability::start() {
    quint64 gen;
    {
        std::lock_guard lock(d->mutex);
        if (d->running) return;
        d->running = true;
        d->last = Unknown;
        gen = ++d->generation;
    }
    {
        std::lock_guard lock(g_mutex);
        g_monitors.erase(std::remove_if(g_monitors.begin(), g_monitors.end(),
                                        [](const auto& w) { return w.expired(); }),
                         g_monitors.end());
        g_monitors.push_back(d);
    }
    auto m = d;
    schedulePlatform();
    kit::async([m, gen] { report(m, gen); });
}

void Reachability::stop() {
    {
        std::lock_guard lock(d->mutex);
        d->running = false;
        ++d->generation;
    }
    std::lock_guard lock(g_mutex);
    g_monitors.erase(std::remove_if(g_monitors.begin(), g_monitors.end(),
                                    [this](const auto& w) { return w.expired() || w.lock() == d; }),
                     g_monitors.end());
}

bool Reachability::isMonitoring() const {
    std::lock_guard lock(d->mutex);
    return d->running;
}

Reachability::Status Reachability::status() const {
    std::lock_guard lock(d->mutex);
    return d->last;
}

Reachability::Status Reachability::currentStatus() {
    {
        std::lock_guard lock(g_mutex);
        if (g_override) return *g_override;
    }
    return platformStatus();
}

QString Reachability::didChangeNotification() { return QStringLiteral("kit.ReachabilityDidChange"); }

void Reachability::setStatusForTesting(Status status) {
    {
        std::lock_guard lock(g_mutex);
        g_override = status;
    }
    reportToAll();
}

void Reachability::resetForTesting() {
    {
        std::lock_guard lock(g_mutex);
        g_override.reset();
    }
    reportToAll();
}

} // namespace kit
