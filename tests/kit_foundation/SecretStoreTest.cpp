/*
 * Runs one scenario of setting, reading, replacing and removing secrets against the memory and
 * file backends, and a shorter one against a Secret Service where a keyring is running. It also
 * checks that secrets stay out of the defaults and that the secrets file is closed to group and
 * others.
 */
#include "kit/foundation/SecretStore.h"
#include "kit/foundation/UserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

using namespace kit;

namespace {
// Needs a store without these entries, since it first expects a miss. It leaves two secrets
// behind, and the file test reads one of them after reopening the store.
void roundTrip() {
    // A NUL and a byte that is not UTF-8 inside: the length comes from the
    // literal, not from a count typed beside it.
    static const char raw[] = "{\"loginId\":\"13800000000\",\"password\":\"E10ADC\"}\x00\xff";
    // sizeof counts the literal's closing NUL, so 1 is taken off; the NUL inside stays part of the
    // secret.
    const QByteArray secret(raw, qsizetype(sizeof raw) - 1);
    EXPECT_FALSE(SecretStore::get("app", "plainText"));
    EXPECT_TRUE(SecretStore::set("app", "plainText", secret));
    EXPECT_TRUE(SecretStore::set("app", "other", "x"));
    EXPECT_TRUE(SecretStore::set("other-app", "plainText", "y"));
    EXPECT_EQ(SecretStore::get("app", "plainText"), secret);
    EXPECT_TRUE(SecretStore::set("app", "plainText", "replaced"));
    EXPECT_EQ(SecretStore::get("app", "plainText"), QByteArray("replaced"));
    EXPECT_TRUE(SecretStore::remove("app", "plainText"));
    // Removing an entry that is already gone also counts as success.
    EXPECT_TRUE(SecretStore::remove("app", "plainText"));
    EXPECT_FALSE(SecretStore::get("app", "plainText"));
    EXPECT_EQ(SecretStore::get("app", "other"), QByteArray("x"));
    EXPECT_EQ(SecretStore::get("other-app", "plainText"), QByteArray("y"));
}
} // namespace

TEST(SecretStore, MemoryBackendRoundTrip) {
    ASSERT_EQ(SecretStore::backend(), SecretStore::Backend::Memory);
    roundTrip();
    EXPECT_FALSE(QFileInfo::exists(SecretStore::filePath()));
}

TEST(SecretStore, FileBackendIsOwnerOnlyAndApartFromDefaults) {
    SecretStore::setBackend(SecretStore::Backend::File);
    UserDefaults::standard().setValue("cardNumber", QString("1001"));
    roundTrip();

    const QString path = SecretStore::filePath();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_NE(path, UserDefaults::standard().filePath());
    const auto perms = QFileInfo(path).permissions();
    // The owner's bits are left out of the mask: whatever the owner may do, no group or other
    // permission may be set.
    EXPECT_EQ(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                       QFile::WriteOther | QFile::ExeOther),
              0);
    EXPECT_EQ(UserDefaults::standard().keys(), QStringList{"cardNumber"});

    // Kept across a restart of the store.
    SecretStore::setBackend(SecretStore::Backend::File);
    EXPECT_EQ(SecretStore::get("app", "other"), QByteArray("x"));
}

TEST(SecretStore, SecretServiceRoundTripWhereAKeyringRuns) {
    if (!SecretStore::secretServiceAvailable()) GTEST_SKIP() << "no Secret Service on the session bus";
    SecretStore::setBackend(SecretStore::Backend::SecretService);
    const QString service = "org.patientapp.tests";
    // A random account name keeps the test clear of entries already in a real keyring.
    const QString account = QUuid::createUuid().toString();
    EXPECT_TRUE(SecretStore::set(service, account, QByteArray("s3cr\x00t", 6)));
    EXPECT_EQ(SecretStore::get(service, account), QByteArray("s3cr\x00t", 6));
    EXPECT_TRUE(SecretStore::remove(service, account));
    EXPECT_FALSE(SecretStore::get(service, account));
    EXPECT_FALSE(QFileInfo::exists(SecretStore::filePath()));
}
