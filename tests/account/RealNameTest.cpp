// Real-name authentication against the sandbox: from a gate that needs it
// through to the page behind it, the local checks of name and ID-card
// number, the failure texts, and the verified page.

#include "AccountScreenTest.h"

#include "account/Authentication_alreadyViewController.h"
#include "net/GetProfileTask.h"
#include "net/VantoroHttpClient.h"
#include "session/UserCenter.h"

#include "kit/foundation/NotificationCenter.h"

namespace {

// A seeded account without real-name verification.
const QString kUnverifiedAccount = QStringLiteral("13800000004");
const QString kUnverifiedPassword = QStringLiteral("123456");
// The last digit is a check digit. The weighted sum of the first 17 digits is 174, which leaves 9
// when divided by 11, and a remainder of 9 stands for the digit 3; ending the number in 4 makes it
// invalid.
const QString kValidId = QStringLiteral("110101199003071233");

// The form page has two ids, S30018 and S30019, which differ in the mobile line and the skip
// button. Most tests fill it, tap "提交", wait for the update request and then look at the toast,
// the page on top and the body sent. Where nextPageId is given, success opens that page; otherwise
// it goes back.
class RealNameTest : public AccountScreenTest {
protected:
    void fill(const QString& name, const QString& id) {
        ASSERT_TRUE(retype(QStringLiteral("真实姓名"), name));
        ASSERT_TRUE(retype(QStringLiteral("身份证号码"), id));
    }
};

TEST_F(RealNameTest, GateOpensThePageBehindItWithTheWholeDictionary) {
    ASSERT_TRUE(signIn(kUnverifiedAccount, kUnverifiedPassword));
    int reloads = 0;
    // Registered before the form is submitted, so the broadcast cannot be missed; a success must
    // send it exactly once.
    kit::NotificationCenter::defaultCenter().addObserver(QStringLiteral("reloadProfile"),
                                                         [&](const kit::Notification&) { ++reloads; });
    // What a tile or doctor page hands over, with keys of its own.
    const QVariantMap params{{"nextPageId", "S40004"}, {"shiftCaseId", "77"}, {"action", "0"}, {"deptId", 12}};
    open(QStringLiteral("S30019"), params);
    EXPECT_EQ(title(), QStringLiteral("实名认证"));
    EXPECT_FALSE(seesText(QStringLiteral("以后再填")));
    screenshot(QStringLiteral("S30019-empty"));
    fill(QStringLiteral("王小明"), kValidId);
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    // Read straight after the tap, while the request is still open; once the answer is in, the
    // result text takes its place.
    EXPECT_EQ(progressText(), QStringLiteral("发送请求中..."));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/profile/updateinfo.json")));
    // The keys handed over for the next page stay out of the request; only the two typed values
    // are sent.
    EXPECT_EQ(sentBody(QStringLiteral("/user/profile/updateinfo.json")),
              (QVariantMap{{"name", QStringLiteral("王小明")}, {"identityNo", kValidId}}));
    EXPECT_EQ(lastToast(), QStringLiteral("认证成功"));
    EXPECT_EQ(reloads, 1);
    // The page moves on half a second after the success text: it is still there after 0.4 s and
    // gone after 0.6 s in total.
    advance(0.4);
    EXPECT_EQ(topPageId(), QStringLiteral("S30019"));
    advance(0.2);
    ASSERT_EQ(topPageId(), QStringLiteral("S40004"));
    // The next page receives the dictionary unchanged, nextPageId included, and not just the keys
    // this page knows.
    EXPECT_EQ(topScreen()->parameters(), params);

    // The back-end now reports the account verified.
    bool done = false;
    std::shared_ptr<session::Profile> profile;
    net::GetProfileTask task;
    // The callback writes to locals of this test by reference, so the wait below has to end in the
    // same scope as the task and those locals.
    task.startTaskWithParams({{"showRealNameVerify", 1}}, [&](const net::ResultPtr&, const QVariant& data) {
        profile = kit::unwrap<session::Profile>(data);
        done = true;
    });
    ASSERT_TRUE(kit::test::waitUntil([&] { return done; }));
    ASSERT_TRUE(profile);
    EXPECT_EQ(kit::intValue(profile->isRealNameVerify), 1);
    EXPECT_EQ(profile->userName, QStringLiteral("王小明"));

    // The verified page shows the name and the masked number.
    session::UserCenter::shareCenter().setProfile(profile);
    open(QStringLiteral("S30021"));
    EXPECT_TRUE(seesText(QStringLiteral("王小明")));
    EXPECT_TRUE(seesText(QStringLiteral("1101**********1233")));
    screenshot(QStringLiteral("S30021-verified"));
}

TEST_F(RealNameTest, WithoutNextPageItGoesBack) {
    ASSERT_TRUE(signIn(kUnverifiedAccount, kUnverifiedPassword));
    // Opened first so that going back has a known page to land on.
    open(QStringLiteral("S10034"));
    open(QStringLiteral("S30019"));
    // A single Chinese character is accepted as a name, and so is a lower-case x as the check
    // digit.
    fill(QStringLiteral("王"), QStringLiteral("11010519491231002x"));
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/profile/updateinfo.json")));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10034"));
}

TEST_F(RealNameTest, SubmitTakesNoTapInTheHalfSecondBeforeThePageMovesOn) {
    ASSERT_TRUE(signIn(kUnverifiedAccount, kUnverifiedPassword));
    const QString path = QStringLiteral("/user/profile/updateinfo.json");
    // Runs on across both pages because the request count is not reset between them: the first
    // page waits for answer 1, the second for answer 2.
    int sent = 0;
    for (const QString& pageId : {QStringLiteral("S30018"), QStringLiteral("S30019")}) {
        SCOPED_TRACE(pageId.toStdString());
        open(QStringLiteral("S10034"));
        open(pageId);
        // Both rounds send the same name and number. The account is verified after the first, and
        // the back-end then refuses different details, which would spoil the second success.
        fill(QStringLiteral("王小明"), kValidId);
        ASSERT_TRUE(tap(QStringLiteral("提交")));
        ASSERT_TRUE(waitForAnswer(path, ++sent));
        EXPECT_EQ(lastToast(), QStringLiteral("认证成功"));
        // Inside the half second before the page moves on, so the button is still visible when it
        // is tapped again.
        advance(0.3);
        ASSERT_EQ(topPageId(), pageId);
        // The result is ignored, since the tap is expected to do nothing; the unchanged request
        // count below is the proof.
        tap(QStringLiteral("提交"));
        letTheNetworkRun(300);
        EXPECT_EQ(requests(path).size(), sent);
        // Brings the total to 0.6 s, past the half second, so the page has gone back as usual
        // despite the second tap.
        advance(0.3);
        EXPECT_EQ(topPageId(), QStringLiteral("S10034"));
    }
}

TEST_F(RealNameTest, NameAndIdCardChecks) {
    ASSERT_TRUE(signIn(kUnverifiedAccount, kUnverifiedPassword));
    open(QStringLiteral("S30019"), {{"nextPageId", "S40004"}});
    struct Case {
        QString name, id, shown;
    };
    // Names must consist of Chinese characters alone, so a space, a middle dot or an emoji is
    // enough to refuse one. The ID rows cover a wrong check digit, 17 digits, month 13, an unknown
    // region, a leading space, 18 Chinese numerals, 200 digits, and 17 digits with an emoji, which
    // takes two QString units and so makes a length of 19.
    const QList<Case> cases = {
        {QString(), kValidId, QStringLiteral("请输入中文姓名")},
        {QStringLiteral("Zhang"), kValidId, QStringLiteral("请输入中文姓名")},
        {QStringLiteral("张3"), kValidId, QStringLiteral("请输入中文姓名")},
        {QStringLiteral("张 三"), kValidId, QStringLiteral("请输入中文姓名")},
        {QStringLiteral(" 张三"), kValidId, QStringLiteral("请输入中文姓名")},
        {QStringLiteral("阿依·古丽"), kValidId, QStringLiteral("请输入中文姓名")},
        {QStringLiteral("张😀"), kValidId, QStringLiteral("请输入中文姓名")},
        // The name is checked first.
        {QStringLiteral("Zhang"), QStringLiteral("x"), QStringLiteral("请输入中文姓名")},
        {QStringLiteral("张三"), QString(), QStringLiteral("请输入正确的身份证号")},
        {QStringLiteral("张三"), QStringLiteral("110101199003071234"), QStringLiteral("请输入正确的身份证号")},
        {QStringLiteral("张三"), QStringLiteral("11010119900307123"), QStringLiteral("请输入正确的身份证号")},
        {QStringLiteral("张三"), QStringLiteral("110101199013071233"), QStringLiteral("请输入正确的身份证号")},
        {QStringLiteral("张三"), QStringLiteral("990101199003071233"), QStringLiteral("请输入正确的身份证号")},
        {QStringLiteral("张三"), QStringLiteral(" 110101199003071233"), QStringLiteral("请输入正确的身份证号")},
        {QStringLiteral("张三"), QStringLiteral("一一零一零一一九九零零三零七一二三三"), QStringLiteral("请输入正确的身份证号")},
        {QStringLiteral("张三"), QString(200, u'1'), QStringLiteral("请输入正确的身份证号")},
        {QStringLiteral("张三"), QStringLiteral("11010119900307123😀"), QStringLiteral("请输入正确的身份证号")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + " / " + c.id).toStdString());
        fill(c.name, c.id);
        ASSERT_TRUE(tap(QStringLiteral("提交")));
        EXPECT_EQ(lastToast(), c.shown);
        // The text stays as typed; the leading space of " 张三", for instance, is not trimmed away.
        EXPECT_EQ(fieldText(QStringLiteral("真实姓名")), c.name);
    }
    EXPECT_TRUE(requests(QStringLiteral("/user/profile/updateinfo.json")).isEmpty());

    // Numbers of 15 characters, and 18 ending in a lower-case x, pass here;
    // the back-end verifies the first, and then keeps the verified number.
    const QStringList valid = {QStringLiteral("110105491231002"), QStringLiteral("11010519491231002x")};
    // Indexed by sent - 1: the wait raises sent to 1 for the first number, which takes the first
    // answer. The second number differs from the one just verified, so the back-end refuses it.
    const QStringList answers = {QStringLiteral("认证成功"), QStringLiteral("认证失败：已实名认证，姓名和身份证号码不能修改")};
    int sent = 0;
    for (const QString& id : valid) {
        SCOPED_TRACE(id.toStdString());
        // Opened anew for each number, because a success leaves for S40004.
        open(QStringLiteral("S30019"), {{"nextPageId", "S40004"}});
        fill(QStringLiteral("张三"), id);
        ASSERT_TRUE(tap(QStringLiteral("提交")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/profile/updateinfo.json"), ++sent));
        EXPECT_EQ(lastToast(), answers.at(sent - 1));
        // Lets the half-second move to the next page finish before the form is opened again.
        advance(1);
    }
}

TEST_F(RealNameTest, FailuresSayWhyAndKeepTheForm) {
    ASSERT_TRUE(signIn(kUnverifiedAccount, kUnverifiedPassword));
    // The text shown is "认证失败" alone when the back-end gives no reason, and otherwise the same
    // words, a full-width colon and the reason. A broken or dropped reply counts as the reason
    // "请求失败".
    struct Case {
        const char* what;
        QString name;
        QVariantMap fault;
        QString shown;
    };
    const QList<Case> cases = {
        // Two hundred Chinese characters pass here; the back-end refuses them.
        {"name too long", QString(200, QChar(0x738B)), {}, QStringLiteral("认证失败：姓名格式不正确")},
        {"refused without message", QStringLiteral("张三"), {{"kind", "code"}, {"code", "1"}}, QStringLiteral("认证失败")},
        {"flag without message", QStringLiteral("张三"), {{"kind", "flag"}, {"flag", "1"}}, QStringLiteral("认证失败")},
        {"500", QStringLiteral("张三"), {{"kind", "status"}}, QStringLiteral("认证失败：请求失败")},
        {"not JSON", QStringLiteral("张三"), {{"kind", "reply"}, {"reply", "ok"}}, QStringLiteral("认证失败：请求失败")},
        {"dropped", QStringLiteral("张三"), {{"kind", "drop"}}, QStringLiteral("认证失败：请求失败")},
        {"not signed in", QStringLiteral("张三"), {{"kind", "code"}, {"code", "-2"}, {"message", "请先登录"}},
         QStringLiteral("认证失败：请先登录")},
        {"elsewhere", QStringLiteral("张三"), {{"kind", "code"}, {"code", "-6"}, {"message", "您的账号已在其他设备登录"}},
         QStringLiteral("认证失败：您的账号已在其他设备登录")},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearFaults();
        // One map serves twice: its "kind" names the fault and the whole map supplies the details.
        // An empty map sets no fault, so the sandbox itself judges the overlong name.
        if (!c.fault.isEmpty()) fault(QStringLiteral("/user/profile/updateinfo.json"), c.fault.value("kind").toString(), c.fault);
        open(QStringLiteral("S30019"), {{"nextPageId", "S40004"}});
        fill(c.name, kValidId);
        ASSERT_TRUE(tap(QStringLiteral("提交")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/profile/updateinfo.json"), ++sent));
        EXPECT_EQ(lastToast(), c.shown);
        // Taken once, at the second case, where the back-end refuses without giving a message.
        if (sent == 2) screenshot(QStringLiteral("S30019-failed"));
        // The history may reach back over earlier cases, which does no harm here as no case in the
        // list succeeds.
        EXPECT_FALSE(progressHistory().contains(QStringLiteral("认证成功")));
        // For the two replies about the sign-in itself only the text is checked; nothing is
        // asserted about which page is on top afterwards.
        if (QString(c.what) != QLatin1String("elsewhere") && QString(c.what) != QLatin1String("not signed in")) {
            EXPECT_EQ(topPageId(), QStringLiteral("S30019"));
            EXPECT_EQ(fieldText(QStringLiteral("真实姓名")), c.name);
            EXPECT_EQ(fieldText(QStringLiteral("身份证号码")), kValidId);
        }
        advance(2);
    }
}

TEST_F(RealNameTest, LeavingDuringTheRequestShowsNothing) {
    ASSERT_TRUE(signIn(kUnverifiedAccount, kUnverifiedPassword));
    // The home page's own requests are done first: a request is made for the
    // screen on top, and leaving a screen cancels the last one made for it.
    ASSERT_TRUE(waitUntil([] { return net::VantoroHttpClient::shareClient().operationCount() == 0; }));
    open(QStringLiteral("S10034"));
    open(QStringLiteral("S30019"), {{"nextPageId", "S40004"}});
    // The answer is held long enough that the page is left before it even on
    // a loaded machine, and the checks come after it would have arrived.
    fault(QStringLiteral("/user/profile/updateinfo.json"), QStringLiteral("delay"), {{"delayMs", 1500}});
    fill(QStringLiteral("张三"), kValidId);
    // The answer is not awaited here, as the page has to be left while the request is still open.
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    goBack();
    // The condition is never true, so this simply waits 1900 ms, longer than the 1500 ms delay;
    // its result carries no meaning.
    kit::test::waitUntil([] { return false; }, 1900);
    // Covers the half second after which a success would open the next page.
    advance(1);
    // The success text and the failure texts all begin with "认证", so this rules out either
    // outcome, while the progress text shown during the request is allowed.
    for (const QString& text : progressHistory()) EXPECT_FALSE(text.startsWith(QStringLiteral("认证"))) << text.toStdString();
    EXPECT_EQ(topPageId(), QStringLiteral("S10034"));
}

TEST_F(RealNameTest, MobileLineAndSkipButtonFollowThePageId) {
    ASSERT_TRUE(signIn());
    // Only the mobile number is filled in, since the mobile line is all that this test reads from
    // the profile.
    auto profile = std::make_shared<session::Profile>();
    profile->mobile = QStringLiteral("13800000001");
    session::UserCenter::shareCenter().setProfile(profile);
    open(QStringLiteral("S30018"));
    // The first three and last four digits stay readable, with four asterisks for the middle.
    EXPECT_TRUE(seesText(QStringLiteral("138****0001")));
    EXPECT_TRUE(seesText(QStringLiteral("以后再填")));
    // A number handed over wins, unmasked; one of the wrong length is not shown.
    open(QStringLiteral("S10034"));
    open(QStringLiteral("S30018"), {{"mobile", "13912345678"}});
    EXPECT_TRUE(seesText(QStringLiteral("13912345678")));
    // Ten digits, one fewer than a mobile number has.
    profile->mobile = QStringLiteral("1380000000");
    open(QStringLiteral("S30019"));
    EXPECT_FALSE(seesText(QStringLiteral("1380000000")));
    EXPECT_FALSE(seesText(QStringLiteral("以后再填")));
}

// Needs no fixture or sign-in, because the masking is a static function of the text alone.
TEST(VerifiedPage, MasksTheIdCard) {
    struct Case {
        QString card, shown;
    };
    // Four characters or fewer give an empty text. Anything longer gives the first four, ten
    // asterisks and the last four, whatever the real length. With five characters the two ends
    // overlap: "12345" shows "1234" and "2345".
    const QList<Case> cases = {
        {QString(), QString()},
        {QStringLiteral("1234"), QString()},
        {QStringLiteral("12345"), QStringLiteral("1234**********2345")},
        {QStringLiteral("12345678"), QStringLiteral("1234**********5678")},
        {QStringLiteral("110101199003071233"), QStringLiteral("1101**********1233")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Authentication_alreadyViewController::maskedIdentityCard(c.card), c.shown) << c.card.toStdString();
}

} // namespace
