// The booking's smaller pages and pieces: the five pickers, the SMS page,
// the summary panel, the typed-entry patterns, the rules page, the
// check-code page and the visit-card page.

#include "BookingTestSupport.h"

#include "booking/ConfirmPickers.h"
#include "booking/OrderCheckCodeView.h"
#include "booking/SubInfoView.h"
#include "booking/SubmitOrderVerifyCodeViewController.h"
#include "booking/SubscribeConfirmViewController.h"
#include "booking/SubscribeOrderCheckCodeViewController.h"
#include "booking/SubscribeRule.h"
#include "booking/SubscribeRuleViewController.h"
#include "booking/ValidatorPattern.h"
#include "booking/VisitCardNOViewController.h"

#include "kit/foundation/Clock.h"
#include "kit/testing/ControlTesting.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"

namespace {

using session::OrderInfoManager;

// --- patterns of typed entries ---

TEST(ValidatorPatternTest, WholeTextMatchesAndUnusablePatternsCountAsNone) {
    // A row's pattern must cover the entire text. "(ab)+" takes "ababab" as three repeats, while
    // "aba" leaves an "a" over and fails. A pattern that is empty or will not compile accepts the
    // text, so a broken pattern in the data does not block an entry.
    const struct {
        const char* pattern;
        const char* text;
        bool accepted;
    } cases[] = {
        {"^\\d{3}$", "123", true},
        {"^\\d{3}$", "12a", false},
        {"\\d{3}", "1234", false},          // the whole text, not a part of it
        {"\\d{3}", "x123", false},
        {"[A-Z]\\d{4}", "B1234", true},
        {"", "anything", true},             // no pattern
        {"([", "anything", true},           // does not compile: no pattern
        {"(ab)+", "ababab", true},
        {"(ab)+", "aba", false},
        {"[a-z(]+\\)", "ab(c)", true},       // brackets hold no group
        {"(\\d+)-\\1", "12-12", true},
        {"^1[3-9]\\d{9}$", "13800000001", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(booking::ValidatorPattern::accepts(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.accepted);
    }
    // An unset QVariant and the kit's null value count as no pattern, just like the empty string
    // in the table, so both accept the text.
    EXPECT_TRUE(booking::ValidatorPattern::accepts(QVariant(), QStringLiteral("x")));
    EXPECT_TRUE(booking::ValidatorPattern::accepts(kit::null(), QStringLiteral("x")));
}

TEST(ValidatorPatternTest, AMatchThatWouldRunAwayStopsAtItsBudgetAndIsRefusedWhileGoodTextsStillPass) {
    using R = booking::ValidatorPattern::Result;
    // Forty letters are enough to make plain backtracking hopeless. With a "b" at the end, (a+)+$
    // can split the run of a's in 2^39 ways and would try them before giving up.
    const QString as = QString(40, QLatin1Char('a'));
    const struct {
        const char* pattern;
        QString text;
        R result;
    } cases[] = {
        // Repetitions inside repetitions, and alternatives that overlap.
        {"(a+)+$", as + QStringLiteral("b"), R::OverBudget},
        {"(a|aa)*", as + QStringLiteral("b"), R::OverBudget},
        {"(a|a?)+", as + QStringLiteral("b"), R::OverBudget},
        {"(\\d{1,3})*x", QString(40, QLatin1Char('1')) + QStringLiteral("yx"), R::OverBudget},
        // The same patterns with texts they match, long ones included.
        {"(a+)+$", as, R::Match},
        {"(a|aa)*", QString(1000, QLatin1Char('a')), R::Match},
        {"(\\d{1,3})*x", QStringLiteral("123456x"), R::Match},
        {".*", QString(1024, QLatin1Char('z')), R::Match},
        {"(a|aa)*", QString(1025, QLatin1Char('a')), R::NoMatch},   // longer than any entry
    };
    // The rows go through match as well as accepts, because accepts returns only a bool and cannot
    // tell a text that does not fit from a match that was stopped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto compiled = booking::ValidatorPattern::compile(QString::fromUtf8(c.pattern));
        // Fatal, since match takes the dereferenced pattern on the next line. It also shows that
        // these costly patterns do compile and are stopped by the matching itself, not by being
        // treated as no pattern.
        ASSERT_TRUE(compiled);
        // The length limit has its own outcome. A text of 1024 characters still matches ".*",
        // while 1025 a's give NoMatch and not OverBudget, though "(a|aa)*" would fit them.
        EXPECT_EQ(booking::ValidatorPattern::match(*compiled, c.text), c.result);
        // OverBudget and NoMatch both end up as a refusal here, so a pattern that runs away never
        // lets a text through.
        EXPECT_EQ(booking::ValidatorPattern::accepts(QString::fromUtf8(c.pattern), c.text), c.result == R::Match);
    }
}

// --- pieces that need no back-end ---

TEST(SubInfoViewTest, FeeInYuanWithOneDecimalAndMissingLinesHiddenInPlace) {
    booking::SubInfoView panel(QRectF(0, 0, 300, 165));
    // Fees come in fen and are divided by 100, then rounded to one decimal. 1234 fen is 12.34 and
    // shows "12.3"; 5 fen is 0.05 and shows "0.1", so small fees are not lost as zero.
    for (const auto& [fen, shown] : {std::pair{1500, "15.0"}, std::pair{1234, "12.3"}, std::pair{0, "0.0"}, std::pair{5, "0.1"}}) {
        panel.setSubFee(fen);
        EXPECT_EQ(panel.valueLabel(4)->text(), QLatin1String(shown));
        EXPECT_FALSE(panel.unitLabel()->isHidden());
        // The unit starts exactly where the amount ends, so it has to be placed again whenever the
        // amount's text changes its width, as it does from "15.0" to "0.0".
        EXPECT_EQ(panel.unitLabel()->frame().x(), panel.valueLabel(4)->frame().right());
    }
    // An unset fee hides caption, amount and unit together. A fee of 0 is different: the loop
    // above expects it to show as "0.0".
    panel.setSubFee(QVariant());
    EXPECT_TRUE(panel.valueLabel(4)->isHidden() && panel.captionLabel(4)->isHidden() && panel.unitLabel()->isHidden());

    panel.setDeptText(QStringLiteral("产科"));
    panel.setClinicTime(QStringLiteral("2026-12-20 下午"));
    panel.setDoctorText(QVariant());
    panel.setClinicType(QStringLiteral("专家门诊"));
    EXPECT_TRUE(panel.captionLabel(2)->isHidden());
    EXPECT_TRUE(panel.valueLabel(2)->isHidden());
    EXPECT_EQ(panel.captionLabel(3)->frame().y(), 100);   // the lines do not move up
    EXPECT_EQ(panel.valueLabel(3)->text(), QStringLiteral("专家门诊"));
    // A long name widens its label beyond the panel, which clips it.
    panel.setDeptText(QStringLiteral("妇产科产前诊断与遗传咨询中心门诊部第一诊区附属特需专家诊室"));
    EXPECT_GT(panel.valueLabel(0)->frame().right(), panel.frame().width());
}

TEST(SmsPageMaskTest, ShortNumbersShowWhatTheyHave) {
    // The mask keeps the first three characters, puts four stars and adds characters 8 to 11. It
    // does not take the last four: "138000000012345" ends in "0001", not "2345". Shorter numbers
    // give what they have, so "1234567" ends at the stars, and an empty number gets no stars at
    // all.
    const struct {
        const char* mobile;
        const char* masked;
    } cases[] = {{"13800000001", "138****0001"}, {"1", "1****"}, {"1234567", "123****"},
                 {"12345678", "123****8"},     {"", ""},            {"138000000012345", "138****0001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mobile);
        EXPECT_EQ(booking::SubmitOrderVerifyCodeViewController::maskedMobile(QString::fromUtf8(c.mobile)),
                  QString::fromUtf8(c.masked));
    }
}

TEST(RuleTextTest, HeadingsOnlyForTheRulesGivenAndLineBreaksKept) {
    // The order is hospital, department, doctor. A rule that is unset, null or empty gets no
    // heading, so the last row yields an empty string. A rule that is given ends in its own <br>,
    // and a newline inside it becomes one too: "a\nb" turns into "a<br>b<br>".
    const struct {
        QVariant hospital, dept, doctor;
        const char* html;
    } cases[] = {
        {QVariant(), QVariant(), QStringLiteral("周二停诊"), "医生规则:<br>周二停诊<br>"},
        {QStringLiteral("实名"), QStringLiteral("a\nb"), QVariant(), "医院规则:<br>实名<br>科室规则:<br>a<br>b<br>"},
        {QStringLiteral(""), kit::null(), QVariant(), ""},
    };
    for (const auto& c : cases) {
        booking::SubscribeRule rule;
        rule.hospRule = c.hospital;
        rule.deptRule = c.dept;
        rule.doctorRule = c.doctor;
        EXPECT_EQ(booking::SubscribeRuleViewController::ruleHtml(rule), QString::fromUtf8(c.html));
    }
}

// --- pages in the app ---

class BookingPagesTest : public booktest::BookingScreenTest {
protected:
    // Page parameters travel as QVariants, so the records are wrapped one by one. The wrapper
    // carries the shared pointer itself, which lets the tests compare what a picker stored with
    // the record they handed in, by identity.
    template <class T>
    QVariantList wrapped(const QList<std::shared_ptr<T>>& records) {
        QVariantList out;
        for (const auto& r : records) out.append(kit::wrap(r));
        return out;
    }
    // Builds the record from reply keys through the model's own conversion. The text goes through
    // fromUtf8, unlike the id, so that it may hold Chinese characters.
    static booking::TimeSectionPtr section(const char* id, const char* text) {
        return net::makeModel<booking::TimeSection>({{QStringLiteral("timeId"), QLatin1String(id)},
                                                     {QStringLiteral("timeSection"), QString::fromUtf8(text)}});
    }
    // Casts the shown screen to the pickers' common base, so tests can call choose and
    // isReturnPending without knowing which picker is open.
    booking::PickerViewController* picker() const { return screenAs<booking::PickerViewController>(); }
};

TEST_F(BookingPagesTest, EachPickerListsWhatItWasHandedAndStoresTheTappedItem) {
    // The pickers leave their result in this shared manager and not in a return value, so this is
    // where the tests look for it.
    auto* s = OrderInfoManager::shareManager();
    const QList<booking::TimeSectionPtr> sections{section("1", "08:00-09:00"), section("2", "09:00-10:00")};
    auto visit = [](const char* id, const char* name) {
        return net::makeModel<session::RequireConfig>({{QStringLiteral("visitTypeId"), QLatin1String(id)},
                                                       {QStringLiteral("visitTypeName"), QString::fromUtf8(name)}});
    };
    const QList<session::RequireConfigPtr> configs{visit("1", "初诊"), visit("2", "复诊")};
    auto channel = [](const char* id, const char* name) {
        return net::makeModel<booking::PayChannel>({{QStringLiteral("payId"), QLatin1String(id)},
                                                    {QStringLiteral("payName"), QString::fromUtf8(name)}});
    };
    const QList<booking::PayChannelPtr> channels{channel("alipay", "支付宝"), channel("wxpay", "微信支付")};
    // One row per picker: page id, title, parameter key, list and a check of the stored choice.
    // The checks are closures, so they read the manager when they are called, after the tap, and
    // not while the table is built.
    const struct {
        const char* page;
        const char* title;
        QString key;
        QVariant list;
        std::function<bool()> storedSecond;
    } cases[] = {
        {"S10042", "时间段", QStringLiteral("curTimeSections"), wrapped(sections),
         [&] { return s->selectedTimeSection == sections[1]; }},
        {"S10043", "初/复诊", QStringLiteral("curRequiredConfigs"), wrapped(configs),
         [&] { return s->selectedRequiredConfig == configs[1]; }},
        {"S10057", "选择支付方式", QStringLiteral("items"), QVariantList{QStringLiteral("在线支付"), QStringLiteral("去医院支付")},
         [&] { return s->selectedPayOption == QVariant(QStringLiteral("去医院支付")); }},
        {"S10049", "支付方式", QStringLiteral("curPayChannels"), wrapped(channels),
         [&] { return s->selectedPayChannel == channels[1]; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // Puts a known page beneath the picker, so that the return after the choice has somewhere
        // to go and can be recognised by its id.
        open(QStringLiteral("S10000"));
        open(QLatin1String(c.page), {{c.key, c.list}});
        EXPECT_EQ(title(), QString::fromUtf8(c.title));
        ASSERT_EQ(table()->numberOfRows(0), 2);
        screenshot(QLatin1String(c.page) + QStringLiteral("-list"));
        // The second row is tapped because the first could be mistaken for a default choice. The
        // choice must be stored at once, before the page closes.
        ASSERT_TRUE(kit::test::tapRow(table(), {0, 1}));
        EXPECT_TRUE(c.storedSecond());
        // The return waits half a second; taps meanwhile change nothing.
        EXPECT_TRUE(picker()->isReturnPending());
        picker()->choose(0);
        EXPECT_TRUE(c.storedSecond());
        // The two steps of 0.3 s stand on either side of the half second: at 0.3 s the picker is
        // still on top, at 0.6 s it has gone.
        advance(0.3);
        EXPECT_EQ(topPageId(), QLatin1String(c.page));
        advance(0.3);
        EXPECT_EQ(topPageId(), QStringLiteral("S10000"));

        // Opened again without its list: the last one, and a tap outside
        // it chooses nothing.
        open(QLatin1String(c.page));
        ASSERT_EQ(table()->numberOfRows(0), 2);
        // With two items the valid indexes are 0 and 1. Both 2 and -1 must be turned down before
        // the return is scheduled, otherwise the page would close with nothing chosen.
        picker()->choose(2);
        picker()->choose(-1);
        EXPECT_FALSE(picker()->isReturnPending());
        // Nothing was chosen, so no return is pending and the picker has to be closed by hand
        // before the next row.
        goBack();
    }
}

TEST_F(BookingPagesTest, PickerDetailsOptionsPayOptionMarkAndNonListParameters) {
    auto* s = OrderInfoManager::shareManager();
    // One option of an entry chosen at a time, in the entry itself.
    const auto entry = net::makeModel<session::RequiredEntry>(kit::json::parse(
        R"({"name":"source","memo":"就诊来源","type":2,"nameValues":[{"name":"甲","value":"1"},{"name":"乙","value":"2"},{"name":"丙","value":"3"}]})")
        .value_or(QVariant()).toMap());
    (*entry->nameValues)[0]->selected = true;
    open(QStringLiteral("S10000"));
    // The page works on this very record: the test reads the options back through its own pointer,
    // with nothing handed back by the page. The title comes from the entry's memo.
    open(QStringLiteral("S10044"), {{QStringLiteral("curRequiredEntry"), kit::wrap(entry)}});
    EXPECT_EQ(title(), QStringLiteral("就诊来源"));
    screenshot(QStringLiteral("S10044-options"));
    ASSERT_TRUE(kit::test::tapRow(table(), {0, 2}));
    EXPECT_FALSE((*entry->nameValues)[0]->selected);
    EXPECT_FALSE((*entry->nameValues)[1]->selected);
    EXPECT_TRUE((*entry->nameValues)[2]->selected);
    // Lets the half second pass, so the pending return is done before the next picker opens on
    // top.
    advance(0.6);

    // The pay-option picker shows the current choice.
    s->selectedPayOption = QStringLiteral("去医院支付");
    open(QStringLiteral("S10057"), {{QStringLiteral("items"), QVariantList{QStringLiteral("在线支付"), QStringLiteral("去医院支付")}}});
    // The current choice is found in the list by its text. "去医院支付" is the second item, so row 1 is
    // selected before any tap.
    EXPECT_EQ(table()->indexPathForSelectedRow().row, 1);
    ASSERT_TRUE(kit::test::tapRow(table(), {0, 0}));
    EXPECT_EQ(s->selectedPayOption, QVariant(QStringLiteral("在线支付")));
    advance(0.6);

    // A visit-type list that is no array leaves the last one.
    const auto first = net::makeModel<session::RequireConfig>({{QStringLiteral("visitTypeName"), QStringLiteral("初诊")}});
    open(QStringLiteral("S10043"), {{QStringLiteral("curRequiredConfigs"), QVariantList{kit::wrap(first)}}});
    goBack();
    open(QStringLiteral("S10043"), {{QStringLiteral("curRequiredConfigs"), QStringLiteral("初诊")}});
    ASSERT_EQ(table()->numberOfRows(0), 1);
    // Compares the record itself. The string passed in has the same text as the record's name, so
    // a row count of 1 alone would not show that the earlier list was kept.
    EXPECT_EQ(screenAs<booking::FirstReturnVisitViewController>()->items().first(), first);
}

TEST_F(BookingPagesTest, APickersLateReturnDoesNotLeaveThePageTheUserWentBackTo) {
    open(QStringLiteral("S10034"));   // any page below the picker
    open(QStringLiteral("S10042"), {{QStringLiteral("curTimeSections"), wrapped(QList<booking::TimeSectionPtr>{section("1", "08:00")})}});
    ASSERT_TRUE(kit::test::tapRow(table(), {0, 0}));
    goBack();   // by hand, before the half second
    ASSERT_EQ(topPageId(), QStringLiteral("S10034"));
    // Runs well past the moment the return was due. A return that simply closed whatever is on top
    // would now take S10034 away.
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10034"));
}

TEST_F(BookingPagesTest, SmsPageHandsTheCodeOnAsTypedAndWaitsForTheSubmission) {
    ASSERT_TRUE(signIn());
    QStringList codes;
    QVariant pendingDone;
    // Stands in for the page that submits the order. Argument 0 is the typed code and argument 1 a
    // block that reports the submission as finished. Keeping the latter uncalled holds the SMS
    // page in its waiting state for as long as the test needs.
    const QVariant block = kit::wrapBlock([&](const QVariantList& args) {
        codes << args.value(0).toString();
        pendingDone = args.value(1);
        return QVariant();
    });
    const QVariantMap params{{QStringLiteral("extend"), QStringLiteral("1001_5002")}, {QStringLiteral("patientId"), QStringLiteral("1001")}};
    // Without a block: nothing is sent.
    open(QStringLiteral("S10056"), {{QStringLiteral("mobile"), QStringLiteral("13800000001")}, {QStringLiteral("params"), params}});
    // There is no event to wait for when nothing should happen, so the network gets some time in
    // which a wrong request would show up.
    letTheNetworkRun(200);
    EXPECT_TRUE(requests(path(kCode)).isEmpty());
    // Taken once and used again after goBack and a new open. The test relies on the app showing
    // the same page object each time, which is also why the page has to reset itself.
    auto* page = screenAs<booking::SubmitOrderVerifyCodeViewController>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->tipLabel()->text(), QStringLiteral("验证码已发出"));
    goBack();

    open(QStringLiteral("S10056"), {{QStringLiteral("mobile"), QStringLiteral("13800000001")}, {QStringLiteral("params"), params},
                                    {QStringLiteral("block"), block}});
    ASSERT_TRUE(waitForAnswer(path(kCode)));
    advance(0.1);
    // The parameters go out as the request body exactly as they were handed to the page, with
    // nothing added.
    EXPECT_EQ(lastBody(kCode), params);
    ASSERT_TRUE(tap(QStringLiteral("提   交")));
    // An empty field stops at the page: the user sees the prompt, and the block is not called.
    advance(0.1);
    EXPECT_EQ(lastError(), QStringLiteral("请输入验证码"));
    EXPECT_TRUE(codes.isEmpty());
    // Letters and an inner space are typed on purpose. The page must neither trim nor check the
    // code, since judging it is left to the receiver.
    ASSERT_TRUE(kit::test::typeText(page->codeField(), QStringLiteral("ab 12")));
    ASSERT_TRUE(tap(QStringLiteral("提   交")));
    advance(0.01);
    EXPECT_EQ(codes, QStringList{QStringLiteral("ab 12")});
    EXPECT_FALSE(page->submitButton()->isEnabled());
    // Calls the submission directly, past the disabled button. The list must stay at one code, so
    // the method needs its own guard against a second run.
    page->commitVerificationCode();
    advance(0.1);
    EXPECT_EQ(codes.size(), 1);
    (*kit::unwrapBlock(pendingDone))({});
    // The button comes back only through the block passed as argument 1. A caller that never calls
    // it would leave the page waiting.
    EXPECT_TRUE(page->submitButton()->isEnabled());
    screenshot(QStringLiteral("S10056-typed"));

    // The resend shows only when the minute is over; it sends again.
    advance(59);
    EXPECT_TRUE(page->resendActionView()->btnAction()->isHidden());
    advance(2);
    EXPECT_FALSE(page->resendActionView()->btnAction()->isHidden());
    page->resendActionView()->btnActionClicked();
    // The number is the running total of answers on this path: one for the opening, a second for
    // the resend, and a third when the page is opened again.
    ASSERT_TRUE(waitForAnswer(path(kCode), 2));
    EXPECT_EQ(page->resendActionView()->count(), 60);

    // Leaving and coming back: an empty field, a new code, 60 s again.
    goBack();
    // Lets the countdown started by the resend run out while the page is away. If the resend
    // button is hidden on return, that must come from a new countdown and not from the old one.
    advance(61);
    open(QStringLiteral("S10056"), {{QStringLiteral("mobile"), QStringLiteral("13800000001")}, {QStringLiteral("params"), params},
                                    {QStringLiteral("block"), block}});
    ASSERT_TRUE(waitForAnswer(path(kCode), 3));
    EXPECT_TRUE(page->codeField()->text().isEmpty());
    EXPECT_TRUE(page->resendActionView()->btnAction()->isHidden());
}

TEST_F(BookingPagesTest, RulesPageShowsTheRulesWithoutScriptsOrOutsideLoads) {
    const QString rules = QStringLiteral("/hospital/department/getdepartmentbyhospdeptid.json");
    open(QStringLiteral("S10046"), {{QStringLiteral("departmentId"), QStringLiteral("2001")}, {QStringLiteral("doctorId"), QStringLiteral("3001")}});
    ASSERT_TRUE(waitForAnswer(rules));
    advance(0.1);
    auto* page = screenAs<booking::SubscribeRuleViewController>();
    ASSERT_TRUE(page);
    EXPECT_EQ(title(), QStringLiteral("预约规则"));
    EXPECT_TRUE(page->shownHtml().contains(QStringLiteral("医院规则:<br>预约挂号需实名制")));
    EXPECT_TRUE(page->shownHtml().contains(QStringLiteral("科室规则:<br>")));
    // This policy forbids every kind of load that no other directive allows, so the rule text can
    // be shown as markup without scripts or outside images taking effect.
    EXPECT_TRUE(page->shownHtml().contains(QStringLiteral("default-src 'none'")));
    // Without the bridge, content in the web view has no way to call into the app. The navigation
    // check that follows adds that a tapped link is not opened either.
    EXPECT_FALSE(page->webView()->isBridgeInstalled());
    EXPECT_FALSE(page->webViewShouldStartLoad(page->webView(), QUrl(QStringLiteral("https://example.org/")),
                                              kit::WebNavigationType::LinkClicked));
    letTheNetworkRun(500);
    screenshot(QStringLiteral("S10046-rules"));

    // A rule with markup that would run a script or fetch something: the
    // markup is there, the policy stops both.
    fault(rules, QStringLiteral("reply"), {{QStringLiteral("once"), true},
                                            {QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("flag"), QStringLiteral("0")},
                                                                                   {QStringLiteral("doctorRule"), QStringLiteral("<script>document.title='ran'</script><img src=\"https://127.0.0.1:1/x.png\">")}}}});
    // Going home first makes the next open a fresh visit that asks for the rules again. The answer
    // count, now 2, shows it.
    open(QStringLiteral("S10000"));
    open(QStringLiteral("S10046"), {{QStringLiteral("departmentId"), QStringLiteral("2001")}, {QStringLiteral("doctorId"), QStringLiteral("3001")}});
    ASSERT_TRUE(waitForAnswer(rules, 2));
    // The policy has to stand first in the head, because a policy in a meta tag covers only what
    // comes after it.
    EXPECT_TRUE(page->shownHtml().startsWith(QStringLiteral("<html><head><meta http-equiv=\"Content-Security-Policy\"")));
    // A script can only run where a web engine is available. Without one, the check of the HTML
    // above is the part that counts.
    if (kit::WebView::loadEngine()) {
        waitUntil([&] { return !page->webView()->isLoading(); }, 3000);
        letTheNetworkRun(300);
        // The injected script would set the title to "ran", so any other title means it did not
        // run.
        EXPECT_NE(page->webView()->title(), QStringLiteral("ran"));
    }

    // No rules at all: the tip instead of the web view.
    fault(rules, QStringLiteral("reply"), {{QStringLiteral("once"), true},
                                            {QStringLiteral("reply"), QVariantMap{{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("flag"), QStringLiteral("0")},
                                                                                   {QStringLiteral("hospitalRule"), QString()}}}});
    open(QStringLiteral("S10000"));
    open(QStringLiteral("S10046"), {{QStringLiteral("departmentId"), QStringLiteral("2001")}, {QStringLiteral("doctorId"), QStringLiteral("3001")}});
    ASSERT_TRUE(waitForAnswer(rules, 3));
    advance(0.1);
    // The reply is a success whose hospital rule is empty. Empty counts as no rule, as in the last
    // row of RuleTextTest, so the page swaps the web view for the tip.
    ASSERT_TRUE(page->noRuleTipView());
    EXPECT_FALSE(page->noRuleTipView()->isHidden());
    EXPECT_TRUE(page->webView()->isHidden());
    EXPECT_TRUE(seesText(QStringLiteral("暂无预约规则")));
    screenshot(QStringLiteral("S10046-none"));

    // A failure: its text after half a second; without "doctorId" nothing is asked.
    fault(rules, QStringLiteral("status"), {{QStringLiteral("times"), 4}});
    // Drops the earlier messages, so that lastError can only report the failure of this visit.
    ui::MixProgressHUD::clearRecords();
    open(QStringLiteral("S10000"));
    open(QStringLiteral("S10046"), {{QStringLiteral("departmentId"), QStringLiteral("2001")}, {QStringLiteral("doctorId"), QStringLiteral("3001")}});
    ASSERT_TRUE(waitForAnswer(rules, 4));
    advance(0.6);
    EXPECT_EQ(lastError(), QStringLiteral("请求失败"));
    // The fault was set for four requests but the visit used one, so the rest has to be cleared or
    // it would hit later requests.
    clearFaults();
    open(QStringLiteral("S10000"));
    open(QStringLiteral("S10046"), {{QStringLiteral("departmentId"), QStringLiteral("2001")}});
    letTheNetworkRun(200);
    // Four visits named both ids and made one request apiece: the normal one, the one with markup,
    // the one with no rules and the failing one. The fifth had no doctorId and must not add to
    // them.
    EXPECT_EQ(requests(rules).size(), 4);
}

TEST_F(BookingPagesTest, SameDayConfirmOpensTheRulesOfItsDepartmentAndDoctor) {
    ASSERT_TRUE(signIn());
    // S10048 is opened with the session's id alone. The department and doctor passed on to the
    // rules page must therefore come from the booking under way, not from the page's own
    // parameters.
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5001"));
    open(QStringLiteral("S10048"), {{QStringLiteral("shiftCaseId"), QStringLiteral("5001")}});
    ASSERT_TRUE(tap(QStringLiteral("预约规则")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10046"));
    EXPECT_EQ(topParameters().value(QStringLiteral("departmentId")), QVariant(QStringLiteral("2001")));
    EXPECT_EQ(topParameters().value(QStringLiteral("doctorId")), QVariant(QStringLiteral("3001")));
}

TEST_F(BookingPagesTest, CheckCodePageAndVisitCardPageKeepWhatTheyHave) {
    open(QStringLiteral("S10059"));
    auto* page = screenAs<booking::SubscribeOrderCheckCodeViewController>();
    ASSERT_TRUE(page);
    EXPECT_EQ(title(), QStringLiteral("验证手机"));
    booking::OrderCheckCodeView* form = page->orderCheckCodeView();
    EXPECT_EQ(form->smsLabel()->frame(), QRectF(20, 15, 320, 15));
    ASSERT_TRUE(kit::test::typeText(form->textField(), QStringLiteral("123456")));
    ASSERT_TRUE(kit::test::tap(form->submitButton()));
    // Gives a late page change time to happen. Submitting this form neither leaves the page nor,
    // as checked below, sends a request for a code.
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10059"));
    screenshot(QStringLiteral("S10059-form"));
    goBack();
    open(QStringLiteral("S10059"));
    // The form was fetched before goBack and still holds its text. This page keeps the typed code,
    // whereas the SMS page starts empty on each visit.
    EXPECT_EQ(form->textField()->text(), QStringLiteral("123456"));
    EXPECT_TRUE(requests(path(kCode)).isEmpty());

    // Plain strings are enough, because the page only has to hold the list as it was given. Opened
    // again without the parameter, it keeps the last list.
    const QVariantList entries{QStringLiteral("a"), QStringLiteral("b")};
    open(QStringLiteral("S10060"), {{QStringLiteral("curRequiredEntrys"), entries}});
    auto* visit = screenAs<booking::VisitCardNOViewController>();
    ASSERT_TRUE(visit);
    EXPECT_EQ(title(), QStringLiteral("初/复诊"));
    EXPECT_EQ(visit->requiredEntrys(), QVariant(entries));
    screenshot(QStringLiteral("S10060-visit"));
    goBack();
    open(QStringLiteral("S10060"));
    EXPECT_EQ(visit->requiredEntrys(), QVariant(entries));
}

} // namespace

// The appointment confirm page opens at its top, the summary (department,
// time, doctor, fee) in view, though its rows reach below the page; the
// rows' end comes into view once a row has been chosen.
TEST_F(BookingPagesTest, TheConfirmPageOpensAtItsTop) {
    ASSERT_TRUE(signIn());
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    // A fatal failure inside a helper ends only that helper. The macro ends this test as well,
    // before it goes on with a page that did not open.
    ASSERT_NO_FATAL_FAILURE(openConfirm(QStringLiteral("5002")));
    advance(1);
    auto* page = screenAs<booking::SubscribeConfirmViewController>();
    ASSERT_TRUE(page);
    kit::ScrollView* scroll = nullptr;   // the page's, not its table's
    // A table view is a scroll view too and turns up in the same search, so tables are skipped and
    // the first other scroll view is taken.
    for (auto* view : kit::test::findViews<kit::ScrollView>(page->view()))
        if (!qobject_cast<kit::TableView*>(view) && !scroll) scroll = view;
    ASSERT_TRUE(scroll);
    // If everything fitted on the page, the offset would be zero wherever the page had been told
    // to scroll, and the checks below would prove nothing.
    ASSERT_GT(scroll->contentSize().height(), scroll->frame().height());   // rows below the page
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_TRUE(seesText(QStringLiteral("产科")));
    screenshot(QStringLiteral("S10041-opened"));

    // The visit type chosen: back on the page, its rows' end in view.
    const int configsAsked = int(requests(path(kConfig)).size());
    ASSERT_TRUE(kit::test::tapRow(table(), {0, 2}));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10043"));
    ASSERT_TRUE(kit::test::tapRow(table(), {0, 1}));
    advance(0.6);
    ASSERT_EQ(topPageId(), QStringLiteral("S10041"));
    ASSERT_TRUE(waitForAnswer(path(kConfig), configsAsked + 1));
    ASSERT_TRUE(waitForAnswer(path(kPayType), 2));
    advance(1);
    EXPECT_GT(scroll->contentOffset().y(), 0);
    // The furthest offset is the content's height minus the visible height: content of 700 in a
    // frame of 500 would give 200. The check above rules out an offset of zero.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), scroll->contentSize().height() - scroll->frame().height());

    // A new booking opens at the top again.
    open(QStringLiteral("S10000"));
    open(QStringLiteral("S10041"), {{QStringLiteral("shiftCaseId"), QStringLiteral("5002")}, {QStringLiteral("action"), QStringLiteral("0")}});
    ASSERT_TRUE(waitForAnswer(path(kPayType), 3));
    advance(1);
    // It is the same page object as before, so its scroll view still carried the offset from the
    // last booking and had to be set back to the top.
    ASSERT_EQ(screenAs<booking::SubscribeConfirmViewController>(), page);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
}
