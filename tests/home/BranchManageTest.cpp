// The campus list and the chosen campus against the sandbox's answers: which
// campus is chosen, what both clients send as "hospital", what is stored.

#include "ScreenTest.h"

#include "home/BranchManage.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"

namespace {

// The campus chosen when nothing is stored, as the first test shows; kCendu is the second in the
// list and serves to prove that a stored choice wins over that default.
const QString kLakeside = QStringLiteral("QHEXXGZ_HJGLVUMS_HBYQ01");
const QString kCendu = QStringLiteral("QHEXXGZ_HJGLVUMS_CDYQ02");
const QString kListPath = QStringLiteral("/hospital/subhospital/list.json");

class BranchManageTest : public apptest::ScreenTest {
protected:
    // The home page's first campus list is held back a moment, so the test
    // sees the app before any campus is known.
    void beforeLaunch() override { fault(kListPath, "delay", {{"delayMs", 1500}, {"once", true}}); }
    // Lists the campuses once the home page's own list is in.
    bool listCampuses() {
        // The list that beforeLaunch holds back 1500 ms has to be in first, or its reply could
        // land after the one requested below and disturb the choice being checked.
        EXPECT_TRUE(waitUntil([] { return home::BranchManage::shareInstance().hasList(); }));
        letTheNetworkRun(100);
        // The callback keeps its own share of this pair, so a reply that comes after a timed-out
        // wait, when this function has returned, still writes to living memory.
        auto answer = std::make_shared<std::pair<bool, bool>>(false, false);   // done, ok
        home::BranchManage::shareInstance().getBranchsWithComplete([answer](bool success) {
            answer->first = true;
            answer->second = success;
        });
        // EXPECT, because gtest's ASSERT macros need a function that returns void. After a timeout
        // the pair is still false, so the caller sees a failed list.
        EXPECT_TRUE(waitUntil([answer] { return answer->first; }));
        return answer->second;
    }
    static QString header(net::VantoroHttpClient& client) {
        // The fallback text tells a header that is absent from one that is present but empty.
        return client.httpHeaders().value(QStringLiteral("hospital"), QStringLiteral("<none>"));
    }
    static QString mainHeader() { return header(net::VantoroHttpClient::shareClient()); }
    static QString secondHeader() { return header(net::VantoroHttpClientNew::shareClient()); }
    // Without "once" the reply holds for each list request until clearFaults().
    void answerList(const QVariant& reply) { fault(kListPath, "reply", {{"reply", reply}}); }
    // An invalid flag leaves the hospitalFlag key out of the map instead of sending it as null.
    static QVariantMap campus(const QVariant& flag, const QString& name) {
        QVariantMap m{{"hospitalName", name}};
        if (flag.isValid()) m.insert("hospitalFlag", flag);
        return m;
    }
};

} // namespace

TEST_F(BranchManageTest, AtFirstStartTheFirstCampusIsChosenAndKeptAcrossARestart) {
    EXPECT_EQ(home::BranchManage::shareInstance().selectedBranch(), nullptr);
    EXPECT_EQ(mainHeader(), "<none>") << "no campus yet: no header";
    ASSERT_TRUE(listCampuses());
    ASSERT_NE(home::BranchManage::shareInstance().selectedBranch(), nullptr);
    EXPECT_EQ(home::BranchManage::shareInstance().selectedBranch()->flag, kLakeside);
    // The list request itself carries the parent hospital's code; the campus code shows in both
    // clients' headers after the reply.
    EXPECT_EQ(lastHeader(kListPath, "hospital"), home::BranchManage::parentHospitalCode());
    EXPECT_EQ(mainHeader(), kLakeside);
    EXPECT_EQ(secondHeader(), kLakeside);

    // The second campus, since a restart that lost the choice and fell back to the first would
    // otherwise pass unnoticed.
    home::BranchManage::shareInstance().setSelectedBranch(home::BranchManage::shareInstance().branchs().at(1));
    restart(0);
    auto stored = home::BranchManage::shareInstance().selectedBranch();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->flag, kCendu);
    EXPECT_EQ(stored->name, "岑渡院区");
    EXPECT_EQ(mainHeader(), kCendu);
    // Still listed: the stored object stays chosen, the header comes back after the list.
    ASSERT_TRUE(listCampuses());
    EXPECT_EQ(home::BranchManage::shareInstance().selectedBranch(), stored);
    EXPECT_EQ(secondHeader(), kCendu);
}

TEST_F(BranchManageTest, RepliesDecideTheChoiceAndTheHeaders) {
    ASSERT_TRUE(listCampuses());   // chooses the first campus
    // The rows run in order and each starts from the state the one before left. A failed reply
    // leaves the main client's header alone: Lakeside's code from the setup in the first row, none
    // in the last because the empty list removed it. The second client's header changes on both
    // failures, so the two columns differ there.
    const struct {
        const char* name;
        QVariant reply;
        bool ok;
        const char* chosen;        // flag of the chosen campus; "<nil>" none; "<same>" unchanged
        const char* mainHeader;
        const char* secondHeader;
    } cases[] = {
        {"code 0 flag 1 fails", QVariantMap{{"code", "0"}, {"flag", "1"}, {"items", QVariantList{}}}, false, "<same>",
         "QHEXXGZ_HJGLVUMS_HBYQ01", "QHEXXGZ_HJGLVUMS_JOPNPN"},
        {"no longer listed", QVariantMap{{"code", "0"}, {"flag", "0"}, {"items", QVariantList{campus("X9", "新院区")}}}, true, "X9",
         "X9", "X9"},
        {"a campus without code", QVariantMap{{"code", "0"}, {"flag", "0"}, {"items", QVariantList{campus({}, "无码院区")}}}, true,
         "", "<none>", "<none>"},
        {"an empty list", QVariantMap{{"code", "0"}, {"flag", "0"}, {"items", QVariantList{}}}, true, "<nil>", "<none>", "<none>"},
        {"not an object", QVariantList{1, 2}, false, "<same>", "<none>", "QHEXXGZ_HJGLVUMS_JOPNPN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the reply for the "<same>" rows, which compare the object itself and not
        // its flag. In the last row it is null, as the empty list has just cleared the choice.
        const auto before = home::BranchManage::shareInstance().selectedBranch();
        answerList(c.reply);
        EXPECT_EQ(listCampuses(), c.ok);
        const auto chosen = home::BranchManage::shareInstance().selectedBranch();
        const QString expected = QString::fromLatin1(c.chosen);
        if (expected == "<same>") EXPECT_EQ(chosen, before);
        else if (expected == "<nil>") EXPECT_EQ(chosen, nullptr);
        else {
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->flag, expected.isEmpty() ? QString() : expected);
        }
        EXPECT_EQ(mainHeader(), QString::fromLatin1(c.mainHeader));
        EXPECT_EQ(secondHeader(), QString::fromLatin1(c.secondHeader));
        clearFaults();
    }
}
