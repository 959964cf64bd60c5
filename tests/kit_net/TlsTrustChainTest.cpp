// Certificate chains checked outside Qt Network (the web engine's): they
// must lead to the extra authority or a system one, and name the host.

#include "kit/testing/TestHttpsServer.h"

#include "kit/foundation/Bundle.h"
#include "kit/net/TlsTrust.h"

#include <gtest/gtest.h>

using kit::TlsTrust;
using kit::test::TestHttpsServer;

// Each row that expects a refusal differs from a trusted row in one point, be it the chain, the
// host or the setting, so a failing row points at a single cause.
TEST(TlsTrust, AChainIsTrustedOnlyThroughAKnownAuthorityAndForItsOwnHosts) {
    const QString dir = TestHttpsServer::certsDir();
    const auto server = QSslCertificate::fromPath(dir + "/server.pem");
    const auto other = QSslCertificate::fromPath(dir + "/other.pem");   // same names, unknown authority
    const auto serverEc = QSslCertificate::fromPath(dir + "/server-ec.pem");   // the sandbox's P-256 one
    // A missing file gives an empty list, and an empty chain is refused anyway. Without these
    // checks the rows that expect a refusal could pass for the wrong reason.
    ASSERT_FALSE(server.isEmpty());
    ASSERT_FALSE(serverEc.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    const struct {
        const char* name;
        QList<QSslCertificate> chain;
        const char* host;
        bool withExtraAuthority;
        bool trusted;
    } cases[] = {
        {"sandbox server by address", server, "127.0.0.1", true, true},
        {"sandbox server by name", server, "localhost", true, true},
        {"P-256 sandbox server by address", serverEc, "127.0.0.1", true, true},
        {"P-256 sandbox server, a host it does not name", serverEc, "example.test", true, false},
        {"P-256 sandbox server without the extra authority", serverEc, "127.0.0.1", false, false},
        {"a host the certificate does not name", server, "example.test", true, false},
        {"an address the certificate does not name", server, "127.0.0.2", true, false},
        {"without the extra authority", server, "127.0.0.1", false, false},
        {"signed by another authority", other, "127.0.0.1", true, false},
        {"no chain", {}, "127.0.0.1", true, false},
        {"no host", server, "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is shared by the whole process, so every row writes it, including those that
        // need it unset. The same chain and host are trusted with the authority and refused
        // without it, so the answer must follow the current setting and not an earlier result.
        kit::Settings::set(QStringLiteral("extraCAFile"), c.withExtraAuthority ? dir + "/ca.pem" : QString());
        EXPECT_EQ(TlsTrust::chainIsTrusted(c.chain, QString::fromLatin1(c.host)), c.trusted);
    }
}
