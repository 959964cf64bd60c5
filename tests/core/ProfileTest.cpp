// Profile and user records in keyed archives.

#include "session/Profile.h"
#include "session/UnArchivedObject.h"
#include "session/User.h"
#include "session/UserCenter.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/KeyedArchiver.h"

#include <gtest/gtest.h>

using namespace session;

// Sends a profile from server reply to archive and back, and checks that null and empty texts stay
// different: the email comes back null, the nickname empty.
TEST(Profile, ArchivesUnderTheReplyKeysAndReadsBack) {
    UserCenter::shareCenter();   // registers the archived classes
    auto profile = std::make_shared<Profile>();
    profile->initWithDict(kit::json::parse(R"({"mobile":"13800000000","sex":1,"age":"30","gmtCreated":"2024-01-01 00:00:00",)"
                                           R"("isModMobile":"1","email":null,"nickName":""})")->toMap());
    const QByteArray archive = kit::KeyedArchiver::archivedData(profile);
    ASSERT_FALSE(archive.isNull());
    // The reader returns a general object, so the cast also checks that the archive named the
    // right class.
    auto back = std::dynamic_pointer_cast<Profile>(UnArchivedObject::unArchivedObject(archive));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mobile, QString("13800000000"));
    // The reply calls this value "gmtCreated", while the field has another name.
    EXPECT_EQ(back->creatTime, QString("2024-01-01 00:00:00"));
    EXPECT_EQ(back->isModMobile, QString("1"));
    // The reply gives sex as a number and age as a text; intValue reads both.
    EXPECT_EQ(kit::intValue(back->sex), 1);
    EXPECT_EQ(kit::intValue(back->age), 30);
    EXPECT_TRUE(back->email.isNull());
    EXPECT_EQ(back->nickName, QString(""));
    EXPECT_FALSE(UnArchivedObject::unArchivedObject("not an archive"));
    EXPECT_EQ(Profile::stringFromSex(2), QString("女"));
    EXPECT_TRUE(Profile::stringFromSex(3).isNull());
    EXPECT_EQ(Profile::sexFromString("男"), 1);
    // An unknown text becomes 3, and 3 in turn has no text, so an unknown sex is never shown as
    // one of the known ones.
    EXPECT_EQ(Profile::sexFromString("?"), 3);
    UserCenter::resetShared();
}

TEST(User, TheArchiveNeverHoldsTheToken) {
    UserCenter::shareCenter();
    auto user = std::make_shared<User>();
    // The types are mixed on purpose of the check: the number 7 becomes the text "7", and the text
    // "3" becomes the number 3.
    user->initWithDict({{"authentication", "SECRET-TOKEN"}, {"userName", "u"}, {"userId", 7}, {"userType", "3"}});
    EXPECT_EQ(user->type, 3u);
    EXPECT_EQ(user->userId, QString("7"));
    const QByteArray archive = kit::KeyedArchiver::archivedData(user);
    // This search finds the token only in plain bytes. The null token after reading back covers a
    // token stored in some other form.
    EXPECT_FALSE(archive.contains("SECRET-TOKEN"));
    auto back = std::dynamic_pointer_cast<User>(UnArchivedObject::unArchivedObject(archive));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userName, QString("u"));
    EXPECT_EQ(back->type, 3u);
    EXPECT_TRUE(back->authToken.isNull());
    UserCenter::resetShared();
}
