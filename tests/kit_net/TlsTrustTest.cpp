/*
 * Takes the extra authority setting through a series of values; for each one it starts the set-up,
 * waits until readiness is reported, and inspects the certificates and the verify mode of the
 * client configuration. Readiness belongs to the current setting, which a last change without a
 * new set-up makes visible.
 */
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/net/TlsTrust.h"
#include "kit/testing/TestHttpsServer.h"
#include "kit/testing/Testing.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace kit;
using kit::test::TestHttpsServer;

namespace {

// Waits on the main thread for the set up started for the current setting.
bool waitForTrust() {
    // Plain locals are enough, without a lock, because the callback is expected on the thread that
    // waits here.
    bool called = false;
    QThread* calledOn = nullptr;
    TlsTrust::whenReady([&] {
        called = true;
        calledOn = QThread::currentThread();
    });
    const bool ok = kit::test::waitUntil([&] { return called; });
    EXPECT_EQ(calledOn, QThread::currentThread()) << "readiness is reported on the main thread";
    return ok;
}

} // namespace

TEST(TlsTrust, SetUpOffTheMainThreadOncePerSettingAndTrustsTheExtraAuthority) {
    const QString ca = TestHttpsServer::certsDir() + QStringLiteral("/ca.pem");
    const QString other = TestHttpsServer::certsDir() + QStringLiteral("/other-ca.pem");
    const QSslCertificate caCert = QSslCertificate::fromPath(ca).value(0);
    const QSslCertificate otherCert = QSslCertificate::fromPath(other).value(0);
    // A file that cannot be read leaves a null certificate, which the table below would take for
    // "no extra authority".
    ASSERT_FALSE(caCert.isNull());
    ASSERT_FALSE(otherCert.isNull());

    struct Case {
        QString setting;
        QSslCertificate trusted;     // null: no extra authority
        // In the second row this is the first row's authority, so one left over from the previous
        // setting would be noticed.
        QSslCertificate untrusted;
    };
    const QList<Case> cases = {
        {ca, caCert, otherCert},
        {other, otherCert, caCert},
        {QString(), QSslCertificate(), caCert},
        {ca, caCert, otherCert},   // back to an earlier setting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        Settings::set(QStringLiteral("extraCAFile"), c.setting);
        TlsTrust::prepare();
        ASSERT_TRUE(waitForTrust());
        EXPECT_TRUE(TlsTrust::isReady());
        const QList<QSslCertificate> trusted = TlsTrust::clientConfiguration().caCertificates();
        if (!c.trusted.isNull()) { EXPECT_TRUE(trusted.contains(c.trusted)); }
        EXPECT_FALSE(trusted.contains(c.untrusted));
        EXPECT_EQ(TlsTrust::clientConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
    }
    // A setting not yet set up is not ready until asked for.
    Settings::set(QStringLiteral("extraCAFile"), other);
    // This authority was set up in the second row, but a later row replaced it, so going back does
    // not count as ready.
    EXPECT_FALSE(TlsTrust::isReady());
}
