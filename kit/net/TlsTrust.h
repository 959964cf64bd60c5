#pragma once
// Which certificates the network layer trusts. Peers are always verified;
// there is no way to accept an unverified one.
//
// Without the setting "extraCAFile": the system's authorities, which the TLS
// library looks up in the system's certificate folder when a handshake needs
// one (the bundle is never read whole). With it, the CA certificates of that
// PEM file (the back-end's own authority): requests trust only those at
// first, and a request whose handshake fails that way is sent again with the
// system's authorities trusted besides (Reach::WithSystem: the whole system
// bundle parsed once, over 100 ms, only when some peer needs it).
//
// Setting a trusted set up happens once for each reach (again when the
// setting or the file changes) on a worker thread. Sessions wait for it
// before they start a request, so the main thread never does. During a
// launch the set-up starts only once the first frame is on screen.

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <functional>

namespace kit {

class TlsTrust {
public:
    enum class Reach {
        Configured,   // the extra authorities when set, else the system's
        WithSystem,   // the system's, and the extra ones when set
    };

    // A client configuration that verifies the peer against the trusted set;
    // set up here and now when it is not ready (prefer whenReady()).
    static QSslConfiguration clientConfiguration(Reach reach = Reach::Configured);
    // The extra authorities read from "extraCAFile" (re-read when the setting
    // or the file changes); empty when the setting is empty or unreadable.
    static QList<QSslCertificate> extraCertificates();
    // Whether "extraCAFile" is set (the two reaches differ).
    static bool hasExtraAuthorities();
    // Whether `chain` (leaf first, as a server sent it) leads to one of the
    // trusted authorities (either reach) and names `host` (a name or an IP
    // address). For peers whose checks run outside Qt Network, such as the
    // web engine's.
    static bool chainIsTrusted(const QList<QSslCertificate>& chain, const QString& host);

    // Starts setting up the trusted set for the current setting on a worker
    // thread, unless it is ready or on its way. Any thread.
    static void prepare(Reach reach = Reach::Configured);
    // Whether clientConfiguration() answers at once for the current setting.
    static bool isReady(Reach reach = Reach::Configured);
    // Runs `ready` on the main queue once a set up started now or earlier has
    // finished (next turn when ready already). Callers check isReady() again.
    static void whenReady(std::function<void()> ready, Reach reach = Reach::Configured);
};

} // namespace kit
