#pragma once
// Whether the network can be reached, and over what. A monitor reports on the
// main thread: once with the current status after start(), then once per
// change, to its handler and as the notice didChangeNotification() (user
// info "status": the status as an integer).

#include <QString>
#include <functional>
#include <memory>

namespace kit {

class Reachability {
public:
    enum Status { Unknown = -1, NotReachable = 0, ViaCellular = 1, ViaWiFi = 2 };
    using Handler = std::function<void(Status)>;

    Reachability();
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    void setStatusHandler(Handler handler);
    // Start and stop may be called from any thread; reports always come on
    // the main thread, and none after stop().
    void start();
    void stop();
    bool isMonitoring() const;
    // The status last reported by this monitor; Unknown before the first.
    Status status() const;

    // The machine's status now: the platform's network information where
    // its backend loads, else reachable over Wi-Fi (a machine that only has
    // its loopback still reaches local services). The backend is loaded a
    // second after the first frame once a monitor has started; until then
    // the status is the second kind.
    static Status currentStatus();
    static QString didChangeNotification();

    // Tests: pin the status (every running monitor reports the change) or go
    // back to the platform's.
    static void setStatusForTesting(Status status);
    static void resetForTesting();

    struct Monitor;

private:
    std::shared_ptr<Monitor> d;
};

} // namespace kit
