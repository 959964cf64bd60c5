// The search screen (S30060), the expert group's home page (S30029) and the
// department detail page (S30050), driven as a person would against the
// seeded hospital: the text "高危妊娠" finds the 高危妊娠 expert group and
// the 产科 doctors with that speciality.

#include "kit/testing/Printers.h"

#include "ScreenTest.h"

#include "app/PMNavigationController.h"
#include "doctors/DepartmentDetailViewController.h"
#include "doctors/DoctorInfoCell.h"
#include "doctors/ExpertGroupCell.h"
#include "doctors/GroupHomePageViewController.h"
#include "doctors/SearchViewController.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/ControlTesting.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/WebView.h"

#include <QLineEdit>

namespace {

// These paths are the keys by which the tests count requests, wait for answers and set faults.
// They must stay in step with what the app asks for: with a wrong path, a check that nothing was
// sent, such as requests(kSuggest).isEmpty(), would pass without testing anything.
const QString kSuggest = QStringLiteral("/common/searchsuggest/list.json");
const QString kMerged = QStringLiteral("/common/mergesearch/list.json");
const QString kDoctors = QStringLiteral("/doctor/doctorsearch/list.json");
const QString kRecommended = QStringLiteral("/doctor/recommenddoctor/list.json");

// Takes the body either as a map or as JSON text. A missing entry, a missing body or text that
// does not parse ends as an empty map, so the caller's comparison fails on an invalid value and
// the test reports it.
QVariantMap requestBody(const QVariant& entry) {
    const QVariant body = entry.toMap().value(QStringLiteral("body"));
    if (kit::isMap(body)) return body.toMap();
    return kit::json::parse(body.toString().toUtf8()).value_or(QVariant()).toMap();
}

// The helpers look the screen up anew on each call, because the tests leave it, reopen it and
// restart the app in between. field() passes a missing screen on as null, but resultRows() and
// showResultRow() use it unchecked, so call those only while the search screen is up.
class SearchTest : public apptest::ScreenTest {
protected:
    SearchViewController* search() const { return screenAs<SearchViewController>(); }
    kit::TextField* field() const { return search() ? search()->searchBar()->searchField() : nullptr; }
    // A failed ASSERT here ends this helper and not the test that called it; the failure is
    // recorded and the test runs on.
    void openSearch() {
        open(QStringLiteral("S10000"));
        open(QStringLiteral("S30060"));
        ASSERT_TRUE(search());
    }
    void typeText(const QString& text) { kit::test::typeText(field(), text); }
    void clearField() { kit::test::clearText(field()); }
    // Types the text and presses the return key; waits for the doctors.
    void searchFor(const QString& text, bool answered = true) {
        // Typing adds to what the field holds, so the old text has to go first; otherwise a second
        // search would send both texts joined.
        clearField();
        typeText(text);
        // Requests add up over a whole test, so the count is taken before the return key and the
        // wait is for one answer more. With two searches behind it, the third waits for answer 3
        // and cannot be satisfied by an older one.
        const int before = int(requests(kDoctors).size());
        field()->pressReturn();
        // Pass false for a search that should send nothing, since waiting for its answer would
        // fail the test.
        if (answered) {
            ASSERT_TRUE(waitForAnswer(kDoctors, before + 1));
            kit::test::settle();
        }
    }
    // Section 0 holds the group row and section 1 the doctors. Section 1 has one extra row at its
    // end, the loading row, while more pages are expected.
    int resultRows(int section) const { return search()->searchTableView()->numberOfRows(section); }
    // Bringing a row into view is also what makes the loading row ask for its page, so calling
    // this on the last row can send a request.
    void showResultRow(int section, int row) {
        kit::test::scrollToRow(search()->searchTableView(), {section, row});
        kit::test::settle();
    }
    // Reads the saved setting and not the screen's own list, so comparing the two shows that a
    // change was written through.
    QStringList storedHistory() const {
        QStringList out;
        for (const QVariant& v : kit::UserDefaults::standard().value(SearchViewController::historyKey()).toList()) out << v.toString();
        return out;
    }
};

} // namespace

TEST_F(SearchTest, HistoryIsKeptNewestFirstOnceEachAndAcrossARestart) {
    openSearch();
    EXPECT_EQ(search()->state(), SearchViewController::State::History);
    searchFor(QStringLiteral("  产科 "));
    searchFor(QStringLiteral("哮喘"));
    searchFor(QStringLiteral("产科"));   // already there: keeps its place
    // The first two searches give 哮喘, 产科. The third is already in the list once the first text is
    // trimmed, so it is neither added again nor moved; moving it to the front would reverse this
    // order.
    EXPECT_EQ(search()->searchHistory(), QStringList({QStringLiteral("哮喘"), QStringLiteral("产科")}));
    EXPECT_EQ(storedHistory(), search()->searchHistory());
    // The field's text is sent as it stands; the history keeps it trimmed.
    EXPECT_EQ(requestBody(requests(kDoctors).value(0)).value(QStringLiteral("q")), QVariant(QStringLiteral("  产科 ")));

    // Blanks only: refused, nothing asked, the history unchanged.
    ui::MixProgressHUD::clearRecords();
    const int asked = int(requests(kDoctors).size());
    searchFor(QStringLiteral("   "), false);
    // Time is moved on before counting, so that a request sent with a short delay would be noticed
    // too.
    advance(0.5);
    EXPECT_TRUE(progressHistory().contains(QStringLiteral("搜索内容不能为空")));
    EXPECT_EQ(requests(kDoctors).size(), asked);
    EXPECT_EQ(search()->searchHistory().size(), 2);

    restart();
    openSearch();
    EXPECT_EQ(search()->searchHistory(), QStringList({QStringLiteral("哮喘"), QStringLiteral("产科")}));
    EXPECT_EQ(search()->historyTableView()->numberOfRows(0), 3);   // two texts and the clear row
    screenshot(QStringLiteral("S30060-history"));

    // Index 0 is the newest text, 哮喘. The second call uses 0 again because 产科 has moved up into
    // its place.
    search()->deleteHistoryAt(0);
    EXPECT_EQ(storedHistory(), QStringList({QStringLiteral("产科")}));
    search()->deleteHistoryAt(0);
    EXPECT_EQ(search()->historyTableView()->numberOfRows(0), 0);   // no clear row either
    EXPECT_TRUE(storedHistory().isEmpty());

    // Clearing asks first; "取消" keeps, "确定" removes the stored history.
    searchFor(QStringLiteral("胎儿"));
    // The search left the screen on its results; leaving and opening it again brings back the
    // history table, which now has one text at row 0 and the clear row at row 1.
    goBack();
    open(QStringLiteral("S30060"));
    ASSERT_TRUE(kit::test::tapRow(search()->historyTableView(), {0, 1}));
    EXPECT_EQ(alertText(), QStringLiteral("确定要删除历史记录？\n"));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("取消")));
    EXPECT_EQ(search()->searchHistory().size(), 1);
    ASSERT_TRUE(kit::test::tapRow(search()->historyTableView(), {0, 1}));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("确定")));
    EXPECT_TRUE(search()->searchHistory().isEmpty());
    // The key itself must be gone. storedHistory() could not show this, as it returns an empty
    // list for a missing key and for a stored empty list alike.
    EXPECT_FALSE(kit::UserDefaults::standard().value(SearchViewController::historyKey()).isValid());
}

TEST_F(SearchTest, SuggestionsComeAfterTwoSecondsWithoutTyping) {
    openSearch();
    typeText(QStringLiteral("妊"));
    // The first character comes at 0 s and the second at 1.5 s, which moves the request from 2 s
    // to 3.5 s. At 3 s nothing may have been sent; the last step of 0.6 s reaches 3.6 s, just past
    // the pause.
    advance(1.5);
    typeText(QStringLiteral("娠"));
    advance(1.5);
    EXPECT_TRUE(requests(kSuggest).isEmpty());   // the wait started again
    advance(0.6);
    ASSERT_TRUE(waitForAnswer(kSuggest));
    kit::test::settle();
    const QVariantMap asked = requestBody(requests(kSuggest).value(0));
    EXPECT_EQ(asked.value(QStringLiteral("q")), QVariant(QStringLiteral("妊娠")));
    EXPECT_EQ(asked.value(QStringLiteral("limit")), QVariant(qint64(20)));
    EXPECT_EQ(asked.value(QStringLiteral("type")), QVariant(QStringLiteral("disease,doctor")));
    EXPECT_EQ(search()->state(), SearchViewController::State::Suggestions);
    ASSERT_GT(search()->suggestList().size(), 0);
    EXPECT_TRUE(seesText(QStringLiteral("高危妊娠管理")));
    screenshot(QStringLiteral("S30060-suggestions"));

    // A tapped suggestion is searched by its name.
    const QString name = kit::stringValue(search()->suggestList().first()->name);
    ASSERT_TRUE(kit::test::tapRow(search()->suggestTableView(), {0, 0}));
    ASSERT_TRUE(waitForAnswer(kDoctors));
    EXPECT_EQ(field()->text(), name);
    EXPECT_EQ(search()->state(), SearchViewController::State::Results);

    // Typing and deleting it all before the pause: the history, nothing asked.
    clearField();
    EXPECT_EQ(search()->state(), SearchViewController::State::History);
    typeText(QStringLiteral("哮"));
    advance(1);
    clearField();
    // One second and then three more go well beyond the two-second pause, so a timer left running
    // by the deleted character would have fired. The single request counted below is the earlier
    // one for 妊娠.
    advance(3);
    EXPECT_EQ(requests(kSuggest).size(), 1);
    EXPECT_EQ(search()->state(), SearchViewController::State::History);
}

TEST_F(SearchTest, ResultsShowTheGroupAboveTheDoctorsPageByPageAndOpenTheirPages) {
    openSearch();
    searchFor(QStringLiteral("高危妊娠"));
    ASSERT_EQ(requests(kMerged).size(), 1);
    EXPECT_EQ(requestBody(requests(kMerged).value(0)).value(QStringLiteral("q")), QVariant(QStringLiteral("高危妊娠")));
    const QVariantMap first = requestBody(requests(kDoctors).value(0));
    EXPECT_EQ(first.value(QStringLiteral("pageNo")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(first.value(QStringLiteral("pageSize")), QVariant(QStringLiteral("10")));
    EXPECT_TRUE(progressHistory().contains(QStringLiteral("正在搜索，请稍后…")));
    EXPECT_EQ(resultRows(0), 1);   // the group row
    const int total = search()->pager().recordCount();
    // More than one page is needed: with ten doctors or fewer there would be no loading row, and
    // the checks on paging below would have nothing to test.
    ASSERT_GT(total, 10);
    EXPECT_EQ(search()->countText(), QStringLiteral("共有医生 %1 名").arg(total));
    EXPECT_TRUE(search()->countShown());
    EXPECT_TRUE(search()->emptyLabel()->isHidden());
    EXPECT_EQ(resultRows(1), 11);   // ten doctors and the loading row
    screenshot(QStringLiteral("S30060-results"));

    // The loading row asks for the next page, one at a time, until all are in.
    int pages = 1;
    // Section 1 has more rows than there are doctors only while the loading row is present. With
    // 25 doctors the rows go 11, 21, 25 against 10, 20, 25 doctors, so the loop ends with pages at
    // 3. The limit of 10 stops it if the row never goes away.
    while (resultRows(1) > search()->pager().doctorCount()) {
        showResultRow(1, resultRows(1) - 1);
        // Shown a second time on purpose: the request is already under way, so this must not send
        // another. The comparison of the request count with pages after the loop would reveal one.
        showResultRow(1, resultRows(1) - 1);
        ASSERT_TRUE(waitForAnswer(kDoctors, ++pages));
        kit::test::settle();
        ASSERT_LE(pages, 10);
    }
    EXPECT_EQ(search()->pager().doctorCount(), total);
    EXPECT_EQ(requests(kDoctors).size(), pages);
    const QVariantMap second = requestBody(requests(kDoctors).value(1));
    // The first page is asked for with the text "1", the later ones with a number. The checks hold
    // both forms, so a change of type on either side shows up here.
    EXPECT_EQ(second.value(QStringLiteral("pageNo")), QVariant(qint64(2)));
    EXPECT_EQ(second.value(QStringLiteral("q")), QVariant(QStringLiteral("高危妊娠")));

    // A doctor with an expert team opens the expert page; one without, the
    // doctor page; both with the doctor recorded for booking.
    int team = -1, plain = -1;
    // Finds the first doctor of each kind in the fully loaded list; -1 means none was found and
    // ends the test below. The second pass of the next loop starts from a repeated search with
    // only its first page loaded, so the seeded data must have that row among the first ten.
    for (int i = 0; i < search()->pager().doctorCount(); ++i) {
        const auto d = search()->pager().doctorAt(i);
        if (d->hasExpertTeam() && team < 0) team = i;
        if (!d->hasExpertTeam() && plain < 0) plain = i;
    }
    ASSERT_GE(team, 0);
    ASSERT_GE(plain, 0);
    for (const auto& [row, page] : {std::pair{team, QStringLiteral("S30030")}, std::pair{plain, QStringLiteral("S10016")}}) {
        SCOPED_TRACE(page.toStdString());
        showResultRow(1, row);
        const auto doctor = search()->pager().doctorAt(row);
        ASSERT_TRUE(kit::test::tapRow(search()->searchTableView(), {1, row}));
        advance(1);
        ASSERT_EQ(topPageId(), page);
        EXPECT_EQ(topParameters().value(QStringLiteral("doctorId")), doctor->ID);
        EXPECT_EQ(topParameters().value(QStringLiteral("doctorListType")), QVariant(2));
        EXPECT_EQ(session::OrderInfoManager::shareManager()->selectedDoctor, doctor);
        goBack();
        advance(1);
        // Back on the search: the history, the text still in the field.
        ASSERT_EQ(topPageId(), QStringLiteral("S30060"));
        EXPECT_EQ(search()->state(), SearchViewController::State::History);
        EXPECT_EQ(field()->text(), QStringLiteral("高危妊娠"));
        EXPECT_EQ(search()->pager().doctorCount(), 0);
        // Coming back emptied the results, so the search is repeated to give the next pass its
        // rows and, after the last pass, to bring back the group row tapped below.
        searchFor(QStringLiteral("高危妊娠"));
        pages = 0;
    }

    // The group row: signed out, the sign-in page; signed in, its home page.
    ASSERT_TRUE(kit::test::tapRow(search()->searchTableView(), {0, 0}));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10017"));
    EXPECT_TRUE(topParameters().isEmpty());
}

TEST_F(SearchTest, NothingFoundAndHostileTextsAreSentAsTheyStandAndShownAsText) {
    openSearch();
    // Each text is one that some layer might interpret or cut: a quote and comment signs in SQL, %
    // and _ as wildcards of a LIKE pattern, markup in a label that accepts rich text, and 500
    // characters against a length limit.
    const QList<QString> texts = {
        QStringLiteral("不存在的医生"),
        QStringLiteral("' OR 1=1 --"),
        QStringLiteral("%_%"),
        QStringLiteral("<script>alert(1)</script>"),
        QString(500, QChar(0x5B57)),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        searchFor(text);
        advance(0.5);
        // The requests of earlier texts are still recorded, so the newest one is checked and not
        // the first.
        EXPECT_EQ(requestBody(requests(kDoctors).last()).value(QStringLiteral("q")), QVariant(text));
        EXPECT_EQ(requestBody(requests(kMerged).last()).value(QStringLiteral("q")), QVariant(text));
        // For "%_%" this count matters most: used as a pattern it would match every name of at
        // least one character, while as plain text it finds nobody.
        EXPECT_EQ(search()->pager().recordCount(), 0);
        EXPECT_EQ(resultRows(0), 0);
        EXPECT_FALSE(search()->emptyLabel()->isHidden());
        EXPECT_FALSE(search()->countShown());
        EXPECT_EQ(search()->searchHistory().value(0), text);
    }
    screenshot(QStringLiteral("S30060-nothing-found"));
    // The history shows the texts as they are.
    clearField();
    kit::test::settle();
    EXPECT_TRUE(seesText(QStringLiteral("<script>alert(1)</script>")));
    EXPECT_TRUE(seesText(QStringLiteral("' OR 1=1 --")));
}

TEST_F(SearchTest, FailedRequestsAnswerAndTheGroupRowIsOnlyForAHeldGroup) {
    // kind and more go to fault() unchanged, and answer is the message the user should see. The
    // same table drives all three requests.
    struct Case {
        const char* name;
        QString kind;
        QVariantMap more;
        QString answer;
    };
    // The expected answers fall into three groups: a reply that failed or could not be read gives
    // 请求失败, a refusal with a message shows that message, and a refusal without one gives 加载失败.
    const QList<Case> cases = {
        {"server error", QStringLiteral("status"), {{QStringLiteral("status"), 500}}, QStringLiteral("请求失败")},
        {"not JSON", QStringLiteral("unparsable"), {}, QStringLiteral("请求失败")},
        {"dropped", QStringLiteral("drop"), {}, QStringLiteral("请求失败")},
        {"refused", QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), QStringLiteral("搜索服务繁忙")}}, QStringLiteral("搜索服务繁忙")},
        {"refused without a message", QStringLiteral("flag"), {}, QStringLiteral("加载失败")},
    };
    openSearch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The merged search fails: no group, the doctors as usual.
        clearFaults();
        // Only the merged search fails here. searchFor() still waits for the doctors' answer, so
        // the test fails if the doctor search is not sent after that failure.
        fault(kMerged, c.kind, c.more);
        searchFor(QStringLiteral("高危妊娠"));
        EXPECT_EQ(resultRows(0), 0);
        EXPECT_GT(search()->pager().doctorCount(), 0);
        // The doctor search fails: its answer after 0.3 s.
        clearFaults();
        // Several steps expect the same text, so the records are emptied first; otherwise a
        // message left from an earlier step would satisfy the check.
        ui::MixProgressHUD::clearRecords();
        fault(kDoctors, c.kind, c.more);
        searchFor(QStringLiteral("哮喘"));
        advance(0.5);
        EXPECT_TRUE(progressHistory().contains(c.answer)) << progressHistory().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(ui::MixProgressHUD::currentText() == QStringLiteral("正在搜索，请稍后…"));
        // The suggestions fail: the same answers.
        clearFaults();
        ui::MixProgressHUD::clearRecords();
        fault(kSuggest, c.kind, c.more);
        const int suggested = int(requests(kSuggest).size());
        clearField();
        typeText(QStringLiteral("产"));
        // Just past the two-second pause, so the request is sent without any key being pressed.
        advance(2.1);
        ASSERT_TRUE(waitForAnswer(kSuggest, suggested + 1));
        advance(0.5);
        EXPECT_TRUE(progressHistory().contains(c.answer)) << progressHistory().join(QLatin1Char('|')).toStdString();
        EXPECT_NE(search()->state(), SearchViewController::State::Suggestions);
    }
}

TEST_F(SearchTest, PagingStopsAfterAPageWithoutDoctors) {
    openSearch();
    searchFor(QStringLiteral("高危妊娠"));
    ASSERT_EQ(resultRows(1), 11);
    // Page 2 comes back empty while the count says more remain.
    fault(kDoctors, QStringLiteral("reply"),
          {{QStringLiteral("once"), true},
           {QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("flag"), QStringLiteral("0")},
                                                  {QStringLiteral("items"), QVariantList()}, {QStringLiteral("pageNo"), 2},
                                                  {QStringLiteral("pageSize"), 10}, {QStringLiteral("recordCount"), 25}}}});
    // Row 10 is the eleventh, the loading row after ten doctors.
    showResultRow(1, 10);
    showResultRow(1, 10);   // shown again while the page is under way: no second request
    ASSERT_TRUE(waitForAnswer(kDoctors, 2));
    kit::test::settle();
    // The reply says 25 doctors exist but brings none. Judged by the count alone, 10 of 25 would
    // keep the loading row and ask again; ten rows show that the empty page ended the paging.
    EXPECT_EQ(resultRows(1), 10);
    advance(1);
    letTheNetworkRun(200);
    EXPECT_EQ(requests(kDoctors).size(), 2);
}

TEST_F(SearchTest, GroupHomePageLoadsTheGroupsPageWhoseScriptOpensTheDoctorAndAddPatientPages) {
    // Without signing in, the group row would lead to the sign-in page and not to the home page.
    ASSERT_TRUE(signIn());
    openSearch();
    searchFor(QStringLiteral("高危妊娠"));
    ASSERT_EQ(resultRows(0), 1);
    ASSERT_TRUE(kit::test::tapRow(search()->searchTableView(), {0, 0}));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S30029"));
    auto* page = screenAs<GroupHomePageViewController>();
    ASSERT_TRUE(page && page->webView());
    EXPECT_EQ(page->title(), QStringLiteral("高危妊娠专家团队主页"));
    // All three conditions are needed: an address has been set, loading has ended and the bridge
    // is in place. The scripts below click buttons that call the bridge, and would have no effect
    // before then.
    ASSERT_TRUE(waitUntil([&] { return !page->webView()->url().isEmpty() && !page->webView()->isLoading() &&
                                       page->webView()->isBridgeInstalled(); }, 30000));
    const QUrl url = page->webView()->url();
    EXPECT_EQ(url.path(), QStringLiteral("/pages/groups/home.html"));
    // Taken fully encoded so that the slashes inside the value of "to" stay visible as %2F; a
    // decoded query would hide whether the address was escaped.
    const QString query = url.query(QUrl::FullyEncoded);
    EXPECT_TRUE(query.contains(QStringLiteral("to=%2Fpages%2Fgroups%2Fteam11.html&hospitalId=")));
    EXPECT_TRUE(query.contains(QStringLiteral("&appid=u_xtr_hxzwzza_neenjxrz&token=")));
    EXPECT_TRUE(query.endsWith(QStringLiteral("&needLogin=false")));
    // This text would appear if a missing value were formatted straight into the address.
    EXPECT_FALSE(query.contains(QStringLiteral("(null)")));
    // The title is first made from the group's name with 专家团队主页 after it, and changes only once
    // the page has loaded, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return page->title() == QStringLiteral("高危妊娠专家团队"); }, 10000));
    letTheNetworkRun(300);
    screenshot(QStringLiteral("S30029-group-home"));

    // The page's own buttons call the bridge.
    page->webView()->evaluateScript(QStringLiteral("document.getElementById('lead').click()"));
    // The click reaches the app through the bridge and not as a direct call, so the new page is
    // waited for and not expected at once.
    ASSERT_TRUE(waitUntil([&] { return topPageId() == QStringLiteral("S30030"); }, 10000));
    advance(1);
    EXPECT_EQ(topParameters().value(QStringLiteral("doctorId")).toString(), QStringLiteral("3001"));
    EXPECT_EQ(topParameters().value(QStringLiteral("curOrderType")), QVariant(1));
    EXPECT_EQ(topParameters().value(QStringLiteral("doctorListType")), QVariant(2));
    goBack();
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S30029"));
    ASSERT_TRUE(page->webView());   // kept, not loaded again
    page->webView()->evaluateScript(QStringLiteral("document.getElementById('add').click()"));
    ASSERT_TRUE(waitUntil([&] { return topPageId() == QStringLiteral("S10023"); }, 10000));
}

TEST_F(SearchTest, GroupHomePageLoadsOnlyBackEndPagesForASignedInUser) {
    const QString base = sandbox().baseURL();
    struct Case {
        const char* name;
        QString url;
        bool signedIn;
        bool loads;
    };
    // Only the first case has a signed-in user, an address on the back end's host and a "to=" in
    // it. Each of the others lacks at least one of these and must leave the web view empty.
    const QList<Case> cases = {
        {"the back-end's page", base + QStringLiteral("/pages/groups/home.html?groupId=12&to=/x"), true, true},
        {"signed out", base + QStringLiteral("/pages/groups/home.html?groupId=12&to=/x"), false, false},
        {"another host", QStringLiteral("https://example.invalid/home.html?to=/x"), true, false},
        {"not http(s)", QStringLiteral("javascript:alert(1)//?to=/x"), true, false},
        {"no \"to=\"", base + QStringLiteral("/pages/groups/home.html?groupId=12"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sign-in state carries over from the previous case, so it is set either way each
        // time.
        if (c.signedIn) ASSERT_TRUE(signIn());
        else signOut();
        open(QStringLiteral("S10000"));
        // The group is built here and handed to the page directly. Going through the group row
        // would not do for the signed-out case, since that tap opens the sign-in page.
        auto group = net::makeModel<doctors::ExpertGroup>({{QStringLiteral("teamName"), QStringLiteral("胎儿医学")},
                                                            {QStringLiteral("url"), c.url}});
        open(QStringLiteral("S30029"), {{QStringLiteral("expertGroup"), kit::wrap(group)}});
        auto* page = screenAs<GroupHomePageViewController>();
        ASSERT_TRUE(page && page->webView());
        EXPECT_EQ(page->title(), QStringLiteral("胎儿医学专家团队主页"));
        if (c.loads) {
            ASSERT_TRUE(waitUntil([&] { return !page->webView()->url().isEmpty() && !page->webView()->isLoading(); }, 30000));
            EXPECT_EQ(page->webView()->url().host(), QUrl(base).host());
        } else {
            // That nothing loads can only be seen by giving a load time to happen. An empty
            // address and about:blank both count as not loaded.
            letTheNetworkRun(300);
            EXPECT_TRUE(page->webView()->url().isEmpty() || page->webView()->url() == QUrl(QStringLiteral("about:blank")))
                << page->webView()->url().toString().toStdString();
        }
        page->goBack();
        advance(1);
    }
}

TEST_F(SearchTest, DepartmentDetailShowsTheDepartmentAndItsFirstRecommendedDoctor) {
    // The title comes from these parameters and not from a reply; hospDeptId is what the request
    // for the recommended doctors carries.
    const QVariantMap params{{QStringLiteral("hospDeptId"), QStringLiteral("2001")},
                             {QStringLiteral("hospDeptName"), QStringLiteral("产科")},
                             {QStringLiteral("hospDeptIntroduction"),
                              QStringLiteral("产科是本院的重点专科之一，开设普通门诊、专科门诊和专家门诊，"
                                             "承担全市高危孕产妇的转诊与救治。")},
                             {QStringLiteral("pictureUrl"), sandbox().baseURL() + QStringLiteral("/images/banner_hb_1.png")}};
    open(QStringLiteral("S10000"));
    open(QStringLiteral("S30050"), params);
    ASSERT_TRUE(waitForAnswer(kRecommended));
    kit::test::settle();
    auto* page = screenAs<DepartmentDetailViewController>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), QStringLiteral("产科"));
    EXPECT_EQ(requestBody(requests(kRecommended).value(0)).value(QStringLiteral("hospDeptId")), QVariant(QStringLiteral("2001")));
    ASSERT_EQ(page->list().size(), 3);
    // Three doctors come back, but the card shows the first one, so the order of the list decides
    // who is seen.
    EXPECT_EQ(page->doctorName()->text(), kit::stringValue(page->list().first()->doctorName));
    EXPECT_EQ(page->slogan()->text(), QStringLiteral("用心守护每一位妈妈和宝宝"));
    EXPECT_FALSE(page->openRuleDes()->text().isEmpty());
    // The card below the introduction; the page scrolls 80 points past it.
    EXPECT_DOUBLE_EQ(page->personView()->frame().top(), page->deptIntroduction()->frame().bottom() + 5);
    // The expected height is built from the laid-out frames because the introduction's height
    // depends on its text. With an introduction of 60 and a card of 200 it is 275 + 60 + 200 + 80
    // = 615.
    EXPECT_DOUBLE_EQ(page->scrollView()->contentSize().height(),
                     275 + page->deptIntroduction()->frame().height() + page->personView()->frame().height() + 80);
    letTheNetworkRun(300);
    screenshot(QStringLiteral("S30050-department"));
    // The consultation times sit on the caption's line, just under its text.
    EXPECT_DOUBLE_EQ(page->openRuleDes()->frame().top(), page->sprechstunde()->frame().bottom() - 10);
    page->scrollView()->setContentOffset(page->scrollView()->maximumContentOffset(), false);
    screenshot(QStringLiteral("S30050-consultation-times"));

    // Failures answer and keep what is shown.
    struct Case {
        QString kind;
        QVariantMap more;
        QString answer;
    };
    for (const Case& c : QList<Case>{{QStringLiteral("status"), {{QStringLiteral("status"), 500}}, QStringLiteral("请求失败")},
                                     {QStringLiteral("flag"), {}, QStringLiteral("加载失败")},
                                     {QStringLiteral("code"), {{QStringLiteral("message"), QStringLiteral("科室维护中")}}, QStringLiteral("科室维护中")}}) {
        SCOPED_TRACE(c.kind.toStdString());
        clearFaults();
        fault(kRecommended, c.kind, c.more);
        ui::MixProgressHUD::clearRecords();
        open(QStringLiteral("S10000"));
        open(QStringLiteral("S30050"), params);
        // The count is read after the page has opened, so it includes the new request as long as
        // that has been recorded by then.
        ASSERT_TRUE(waitForAnswer(kRecommended, int(requests(kRecommended).size())));
        advance(0.5);
        EXPECT_TRUE(progressHistory().contains(c.answer)) << progressHistory().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(page->doctorName()->text().isEmpty());
    }
}

TEST_F(SearchTest, ClearingTheFieldDuringASearchEndsItsProgress) {
    openSearch();
    // The delay keeps the merged search unanswered while the field is cleared. "once" limits it to
    // this request.
    fault(kMerged, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 500}, {QStringLiteral("once"), true}});
    // Typed and sent by hand, because searchFor() would wait for a doctors' answer that must not
    // come in this test.
    typeText(QStringLiteral("高危妊娠"));
    field()->pressReturn();
    EXPECT_EQ(progressText(), QStringLiteral("正在搜索，请稍后…"));
    clearField();
    // Longer than the 500 ms delay, so the held reply has time to arrive and be ignored. The
    // doctor search follows that reply, which is why no doctor request may exist at the end.
    letTheNetworkRun(1200);
    advance(1);
    EXPECT_FALSE(progressShows());
    EXPECT_EQ(search()->state(), SearchViewController::State::History);
    EXPECT_TRUE(requests(kDoctors).isEmpty());
}

TEST_F(SearchTest, ASuggestionReplyAfterTheReturnKeyOrLeavingShowsNothing) {
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "left" : "return key");
        openSearch();
        clearField();
        fault(kSuggest, QStringLiteral("delay"), {{QStringLiteral("delayMs"), 600}, {QStringLiteral("once"), true}});
        const int suggestions = int(requests(kSuggest).size());
        typeText(QStringLiteral("妊娠"));
        advance(2.1);
        // Waits for the request and not for its answer: the reply has to be still on its way when
        // the return key is pressed or the screen is left.
        ASSERT_TRUE(waitUntil([&] { return int(requests(kSuggest).size()) == suggestions + 1; }, 5000));
        if (leave) {
            goBack();
        } else {
            const int doctors = int(requests(kDoctors).size());
            field()->pressReturn();
            ASSERT_TRUE(waitForAnswer(kDoctors, doctors + 1));
        }
        // Runs past the 600 ms delay, so the late suggestions come in after the results are shown
        // or the screen is gone.
        letTheNetworkRun(1000);
        kit::test::settle();
        if (leave) {
            EXPECT_NE(topPageId(), QStringLiteral("S30060"));
        } else {
            EXPECT_EQ(search()->state(), SearchViewController::State::Results);
            EXPECT_FALSE(search()->searchTableView()->isHidden());
        }
    }
}

TEST_F(SearchTest, AFailedFirstPageLeavesNoDoctorsOfTheLastSearch) {
    openSearch();
    searchFor(QStringLiteral("高危妊娠"));
    ASSERT_GT(resultRows(1), 0);
    fault(kDoctors, QStringLiteral("status"), {{QStringLiteral("status"), 500}, {QStringLiteral("once"), true}});
    // The failed reply still counts as an answer, so searchFor() returns as usual.
    searchFor(QStringLiteral("哮喘"));
    advance(1);
    // Zero rows means that both the doctors of the first search and the loading row are gone.
    EXPECT_EQ(resultRows(1), 0);
}
