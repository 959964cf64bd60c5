// Persisted flags and the small stores.

#include "CoreFixture.h"

#include "session/CommonInfo.h"
#include "session/FlagManager.h"
#include "session/UserCenter.h"

#include "kit/foundation/SecretStore.h"
#include "kit/foundation/UserDefaults.h"

#include <QFile>

using namespace coretest;
using session::CommonInfo;
using session::FlagManager;

namespace {
class FlagManagerTest : public CoreFixture {};
} // namespace

TEST_F(FlagManagerTest, DiskFlagsSurviveRestartsAndLaterSets) {
    // A key never set gives an invalid QVariant, which keeps it distinct from a stored false.
    EXPECT_FALSE(FlagManager::diskFlagForKey("isFirstOpenApp").isValid());
    FlagManager::setDiskFlag(false, "isFirstOpenApp");
    restart();
    EXPECT_EQ(FlagManager::diskFlagForKey("isFirstOpenApp"), QVariant(false));
    FlagManager::setDiskFlag(2, "selectedSexForTriage");
    FlagManager::setDiskFlag(QVariant(), "selectedSexForTriage");   // ignored
    FlagManager::setDiskFlag(1, QString());                          // ignored
    restart();
    // Disk flags share one dictionary under this key, so a set made after a restart has to keep
    // the entries stored before it.
    const QVariantMap stored = kit::UserDefaults::standard().dictionaryForKey("keyDiskSave");
    // Four sets leave two entries: the invalid value did not erase the 2, and the empty key added
    // nothing.
    EXPECT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.value("isFirstOpenApp"), QVariant(false));
    EXPECT_EQ(kit::intValue(stored.value("selectedSexForTriage")), 2);
    EXPECT_FALSE(FlagManager::diskFlagForKey(QString()).isValid());
}

TEST_F(FlagManagerTest, MemoryFlagsLastForTheRun) {
    EXPECT_FALSE(FlagManager::memoryFlagForKey("k").isValid());
    FlagManager::setMemoryFlag("v", "k");
    // An invalid value leaves "v" in place, so a flag cannot be cleared this way.
    FlagManager::setMemoryFlag(QVariant(), "k");
    EXPECT_EQ(FlagManager::memoryFlagForKey("k").toString(), QString("v"));
    restart();
    EXPECT_FALSE(FlagManager::memoryFlagForKey("k").isValid());
}

TEST_F(FlagManagerTest, CommonInfoKeepsValuesAndCredentialsApart) {
    CommonInfo::setCardNumber("0001");
    // A null string does not overwrite the card number already stored.
    CommonInfo::setCardNumber(QString());
    CommonInfo::setPersonName("李四");
    CommonInfo::setWaitCardNumber("W9");
    CommonInfo::setHospitalFlag("CAMPUS");
    CommonInfo::setPlainText({{"loginId", "13800000000"}, {"password", "ABCDEF0123"}});
    restart();
    EXPECT_EQ(CommonInfo::getCardNumber(), QString("0001"));
    EXPECT_EQ(CommonInfo::getPersonName(), QString("李四"));
    EXPECT_EQ(CommonInfo::getWaitCardNumber(), QString("W9"));
    EXPECT_EQ(CommonInfo::getHospitalFlag(), QString("CAMPUS"));
    // The odd capitals belong to the stored format: under another spelling, values saved earlier
    // would no longer be found.
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("hospitalFLag"), QString("CAMPUS"));
    EXPECT_EQ(CommonInfo::getPlainText().value("password").toString(), QString("ABCDEF0123"));
    // The login pair reads back after the restart, yet it is not in the defaults under its own
    // key. Searching the raw file below also catches the password if it were written there under
    // some other key.
    EXPECT_FALSE(kit::UserDefaults::standard().contains("plainText"));
    QFile f(kit::UserDefaults::standard().filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("ABCDEF0123"));
}
