#pragma once
// Which certificates the network layer trusts: the system's authorities plus
// the CA certificates of the PEM file named by the setting "extraCAFile".
// Peers are always verified; there is no way to accept an unverified one.

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace kit {

class TlsTrust {
public:
    // A client configuration that verifies the peer against the trusted set.
    static QSslConfiguration clientConfiguration();
    // The extra authorities read from "extraCAFile" (re-read when the setting
    // or the file changes); empty when the setting is empty or unreadable.
    static QList<QSslCertificate> extraCertificates();
    // Whether `chain` (leaf first, as a server sent it) leads to one of the
    // trusted authorities and names `host` (a name or an IP address). For
    // peers whose checks run outside Qt Network, such as the web engine's.
    static bool chainIsTrusted(const QList<QSslCertificate>& chain, const QString& host);
};

} // namespace kit
