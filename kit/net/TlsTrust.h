#pragma once
// Which certificates the network layer trusts: the system's authorities plus
// the CA certificates of the PEM file named by the setting "extraCAFile".
// Peers are always verified; there is no way to accept an unverified one.
//
// Setting up the trusted set loads the TLS library and, with an extra file,
// reads the system's whole certificate bundle: that happens once (again when
// the setting or the file changes) on a worker thread. Sessions wait for it
// before they start a request, so the main thread never does.

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <functional>

namespace kit {

class TlsTrust {
public:
    // A client configuration that verifies the peer against the trusted set;
    // set up here and now when it is not ready (prefer whenReady()).
    static QSslConfiguration clientConfiguration();
    // The extra authorities read from "extraCAFile" (re-read when the setting
    // or the file changes); empty when the setting is empty or unreadable.
    static QList<QSslCertificate> extraCertificates();
    // Whether `chain` (leaf first, as a server sent it) leads to one of the
    // trusted authorities and names `host` (a name or an IP address). For
    // peers whose checks run outside Qt Network, such as the web engine's.
    static bool chainIsTrusted(const QList<QSslCertificate>& chain, const QString& host);

    // Starts setting up the trusted set for the current setting on a worker
    // thread, unless it is ready or on its way. Any thread.
    static void prepare();
    // Whether clientConfiguration() answers at once for the current setting.
    static bool isReady();
    // Runs `ready` on the main queue once a set up started now or earlier has
    // finished (next turn when ready already). Callers check isReady() again.
    static void whenReady(std::function<void()> ready);
};

} // namespace kit
