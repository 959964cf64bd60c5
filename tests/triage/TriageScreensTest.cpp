// The self-test and triage screens driven as a person would against the
// sandbox: the home tile's self-test page, the body map (sex, taps on the
// drawn body on both screen heights, flip, list page), the symptoms, the
// questionnaire, the result and the doctor list it leads to, with the
// back-end failing in each way it can.

#include "kit/testing/Printers.h"

#include "ScreenTest.h"

#include "triage/BodyPart.h"
#include "triage/BodyPartViewController.h"
#include "triage/CustomPageControl.h"
#include "triage/Diagnose.h"
#include "triage/IntelligentTriageViewController.h"
#include "triage/SelfTestHTMLViewController.h"
#include "triage/SelfTestResultViewController.h"
#include "triage/SelfTestView.h"
#include "triage/SelfTestViewController.h"
#include "triage/SingleSelectModalView.h"
#include "triage/Symptom.h"

#include "session/FlagManager.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/Json.h"
#include "kit/testing/ControlTesting.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/WebView.h"

#include <QRegularExpression>

using namespace triage;

namespace {

// waitForAnswer(), requests() and fault() are all keyed by these paths, so a test breaks and
// counts the same endpoint by using the same constant for each.
const QString kBodyList = QStringLiteral("/triage/bodylist.json");
const QString kSymptoms = QStringLiteral("/triage/symptomlist.json");
const QString kDiagnose = QStringLiteral("/triage/diagnose.json");
const QString kChoose = QStringLiteral("/triage/choosediagnose.json");
const QString kSurvey = QStringLiteral("/questionnaire/survey.json");

// A recorded request holds its body either as a map already or as JSON text. Text that does not
// parse gives an empty map, so a comparison with the expected fields fails instead of the helper
// stopping the run.
QVariantMap bodyOf(const QVariant& entry) {
    const QVariant body = entry.toMap().value(QStringLiteral("body"));
    if (kit::isMap(body)) return body.toMap();
    return kit::json::parse(body.toString().toUtf8()).value_or(QVariant()).toMap();
}

// A way the back-end fails and what the screen shows for it.
struct Failure {
    // The name handed to fault(). The traces print it too, and two entries of failures() share
    // "code", so a trace of "code" can mean either of them.
    const char* kind;
    QVariantMap more;
    QString message;   // empty: nothing shows
};

// Three failures give no usable reply and show the fixed text 请求失败. A refusal with code "1" shows
// the back-end's own message, and code "-1" without a message falls back to the fixed text. The
// screens are expected to treat the five alike otherwise.
QList<Failure> failures() {
    return {
        {"status", {{"status", 500}}, QStringLiteral("请求失败")},
        {"unparsable", {}, QStringLiteral("请求失败")},
        {"drop", {}, QStringLiteral("请求失败")},
        {"code", {{"code", "1"}, {"message", "服务繁忙，请稍后再试"}}, QStringLiteral("服务繁忙，请稍后再试")},
        {"code", {{"code", "-1"}}, QStringLiteral("请求失败")},
    };
}

class TriageScreensTest : public apptest::ScreenTest {
protected:
    // These accessors look the screen up at each call, so they follow the pushes and pops of a
    // test. Each is meant for the moment when its own screen is on top; several tests check the
    // result before using it.
    IntelligentTriageViewController* bodyMap() const { return screenAs<IntelligentTriageViewController>(); }
    BodyPartViewController* symptomPage() const { return screenAs<BodyPartViewController>(); }
    SelfTestViewController* questionnaire() const { return screenAs<SelfTestViewController>(); }
    SelfTestResultViewController* result() const { return screenAs<SelfTestResultViewController>(); }

    // The sex is kept on disk under the key the body map reads: 1 is male and 2 is female
    // throughout these tests.
    static void storeSex(int sex) { session::FlagManager::setDiskFlag(sex, QStringLiteral("selectedSexForTriage")); }
    static int storedSex() { return kit::intValue(session::FlagManager::diskFlagForKey(QStringLiteral("selectedSexForTriage"))); }

    // The body map with a stored sex, its parts and pictures loaded.
    void openBodyMap(int sex) {
        // The sex has to be stored before S10001 opens. Without one the page puts up its sex list,
        // which takes every touch, and the taps that follow would not reach the body.
        storeSex(sex);
        open(QStringLiteral("S10000"));
        open(QStringLiteral("S10001"));
        // A failed ASSERT returns from this helper only and the calling test goes on with its next
        // line. The macro also needs a void function, which is why the helpers that assert return
        // nothing.
        ASSERT_TRUE(bodyMap());
        ASSERT_TRUE(waitForAnswer(kBodyList));
        // The answer to the list does not mean that the pictures are there, so the front picture
        // is awaited separately before any tap or screenshot.
        ASSERT_TRUE(waitUntil([&] { return bodyMap()->frontImageView()->image().isNull() == false; }));
        advance(1);
    }
    // A tap on the picture page on screen, at a point of the page.
    bool tapBody(const QPointF& point) {
        // Points are relative to the page, not to the screen, so the same point works whatever
        // lies above the page. The side on show decides which page gets the tap: (160, 220) on the
        // male front is part 7 and on the male back part 8.
        kit::View* page = bodyMap()->frontShown() ? bodyMap()->bodyFrontView() : bodyMap()->bodyBackView();
        // False means that the tap did not get through to the page, as when the sex list lies over
        // it. A tap that arrives but hits no body part is not told apart here; openedPart() does
        // that.
        const bool tapped = kit::test::tapAt(page, point);
        advance(1);
        return tapped;
    }
    // Gives an empty string when the symptom page is not on top, which the tap tables use for
    // "nothing opens". A page opened without a real BodyPart gives "?", which matches no expected
    // ID and so fails the comparison.
    QString openedPart() const {
        if (topPageId() != QStringLiteral("S10003")) return {};
        const auto part = kit::unwrap<BodyPart>(topParameters().value(QStringLiteral("bodyPart")));
        return part ? kit::stringValue(part->ID) : QStringLiteral("?");
    }
    // Joins the two labels, for example "1." and the question. A card that has not received a
    // question reads just "1.", which tests use to see whether one has arrived.
    QString cardText() const {
        SelfTestView* card = questionnaire()->curTestView();
        return card->lblNumber()->text() + card->lblContent()->text();
    }
    // Answers the question on screen and lets the card slide in.
    void answer(const QString& button) {
        // Counted before the tap, so that the wait below is for this answer's reply. Waiting for a
        // first answer only would be met at once by an earlier question's reply.
        const int before = int(requests(kChoose).size());
        SelfTestView* card = questionnaire()->curTestView();
        // Any text other than 是 taps the No button. The casts give both branches of the
        // conditional expression one common pointer type.
        ASSERT_TRUE(kit::test::tap(button == QStringLiteral("是") ? static_cast<QWidget*>(card->btnYes())
                                                                  : static_cast<QWidget*>(card->btnNO())));
        ASSERT_TRUE(waitForAnswer(kChoose, before + 1));
        advance(1);
    }
    // Leaves the first question of 乳房肿块 on screen with no answer sent yet. It goes through the
    // female chest (part 3), because that symptom is picked from its list, and checks each page on
    // the way so that a wrong turn shows where it happened.
    void walkToBreastLump() {
        openBodyMap(2);
        ASSERT_TRUE(tapBody({155, 120}));
        ASSERT_EQ(openedPart(), QStringLiteral("3"));
        ASSERT_TRUE(waitForAnswer(kSymptoms));
        ASSERT_TRUE(tap(QStringLiteral("乳房肿块")));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10009"));
        ASSERT_TRUE(waitForAnswer(kDiagnose));
        advance(1);
    }
};

// On a 480-point screen: the page is 356 points high.
class ShortScreenTriageTest : public TriageScreensTest {
protected:
    // The height must be in place before the app launches, as the screens are laid out from it.
    // The page takes the screen height less 124 points: 480 gives 356, and the 568 of the other
    // tests gives 444.
    void beforeLaunch() override { kit::Device::setScreenHeight(480); }
    void TearDown() override {
        // The height is set through a static call and would carry over into the next test of the
        // process, so it is put back to 0 before the base class tears down.
        kit::Device::setScreenHeight(0);
        TriageScreensTest::TearDown();
    }
};

} // namespace

// One continuous walk in which each step starts from the screen the last one left. No sex is
// stored beforehand, so this is the test that meets the sex list, and the request count at the end
// covers the whole walk.
TEST_F(TriageScreensTest, FromTheHomeTileThroughTheBodyMapToADoctorList) {
    open(QStringLiteral("S10000"));
    ASSERT_TRUE(tap(QStringLiteral("健康自测")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10058"));
    EXPECT_EQ(title(), QStringLiteral("健康自测"));
    ASSERT_TRUE(waitForAnswer(kSurvey));
    auto* page = screenAs<SelfTestHTMLViewController>();
    // Before loading starts the web view is not loading either, so isLoading() alone would pass
    // too early. A non-empty address is needed as well. The long limit leaves room for a real page
    // load.
    ASSERT_TRUE(waitUntil([&] { return !page->webView()->url().isEmpty() && !page->webView()->isLoading(); }, 30000));
    EXPECT_EQ(page->webView()->url().path(), QStringLiteral("/pages/survey/index.html"));
    QVariant scheme;
    // The script's result comes through a callback, and the word may be set after the page has
    // loaded. So every round asks again and lets the network run briefly, until the expected value
    // is read. The variable lives outside the lambdas because a callback may write to it after its
    // round.
    ASSERT_TRUE(waitUntil([&] {
        page->webView()->evaluateScript(QStringLiteral("$GC.AppScheme"), [&](const QVariant& v) { scheme = v; });
        letTheNetworkRun(50);
        return scheme.toString() == QStringLiteral("qermotVantoroSolmereBrackwell");
    }, 10000));
    QVariant heading;
    page->webView()->evaluateScript(QStringLiteral("document.querySelector('h2').textContent"),
                                    [&](const QVariant& v) { heading = v; });
    // The heading is asked for once, as the page is already loaded. An invalid QVariant stands for
    // "no callback yet", so the wait ends even if the text turned out to be empty.
    ASSERT_TRUE(waitUntil([&] { return heading.isValid(); }));
    EXPECT_EQ(heading.toString(), QStringLiteral("健康生活方式自测"));
    screenshot(QStringLiteral("S10058-survey"));

    ASSERT_TRUE(tap(QStringLiteral("智能分诊")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10001"));
    EXPECT_EQ(title(), QStringLiteral("智能分诊"));
    // No sex stored: the list asks for it, over everything.
    ASSERT_TRUE(bodyMap()->singleSelectView() && bodyMap()->singleSelectView()->isShowing());
    EXPECT_TRUE(seesText(QStringLiteral("选择性别")));
    // The parts and pictures load while the sex list is still open; the choice is not a condition
    // for them.
    ASSERT_TRUE(waitForAnswer(kBodyList));
    ASSERT_TRUE(waitUntil([&] { return !bodyMap()->frontImageView()->image().isNull(); }));
    advance(1);
    screenshot(QStringLiteral("S10001-sex-choice"));
    // The same point opens the chest further down once a sex is chosen, so the failed tap here is
    // due to the list and not to the place.
    EXPECT_FALSE(tapBody({155, 120})) << "the list takes every touch";
    ASSERT_TRUE(tap(QStringLiteral("女")));
    advance(1);
    EXPECT_EQ(storedSex(), 2);
    EXPECT_FALSE(bodyMap()->singleSelectView()->isShowing());
    EXPECT_EQ(bodyMap()->bodyFrontView()->alpha(), 1);
    // The picture is 440 high in a page of 444, which leaves (444 - 440) / 2 = 2 points above it.
    EXPECT_EQ(bodyMap()->frontImageView()->frame(), QRectF(0, 2, 320, 440)) << "kept its size, centred";
    screenshot(QStringLiteral("S10001-female-front"));

    // The chest of the drawn body.
    ASSERT_TRUE(tapBody({155, 120}));
    ASSERT_EQ(openedPart(), QStringLiteral("3"));
    EXPECT_EQ(topParameters().value(QStringLiteral("selectedSexForTriage")), QVariant(2));
    ASSERT_TRUE(waitForAnswer(kSymptoms));
    advance(1);
    EXPECT_EQ(bodyOf(requests(kSymptoms).last()), QVariantMap({{"partId", "3"}, {"gender", 2}}));
    // Comparing values alone might not tell 2 from the text "2", so the recorded type is checked
    // too: gender travels as a number, while partId is text.
    EXPECT_EQ(requests(kSymptoms).last().toMap().value("bodyTypes").toMap().value("gender"), QVariant("number"));
    EXPECT_EQ(symptomPage()->lblTitle()->text(), QStringLiteral("胸部"));
    EXPECT_EQ(symptomPage()->tableView()->numberOfRows(0), 5);
    screenshot(QStringLiteral("S10003-symptoms"));

    ASSERT_TRUE(tap(QStringLiteral("乳房肿块")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10009"));
    EXPECT_EQ(title(), QStringLiteral("乳房肿块分诊自测"));
    ASSERT_TRUE(waitForAnswer(kDiagnose));
    advance(1);
    EXPECT_EQ(cardText(), QStringLiteral("1.肿块是否随月经周期变化，经前胀痛明显？"));
    screenshot(QStringLiteral("S10009-question"));
    // Taken before answering, since the next question is then added to the stack and last() would
    // no longer be the question that the request names.
    const QVariant firstUuid = questionnaire()->diagnoseStack().last()->uuid;
    answer(QStringLiteral("否"));
    // isSelect is 0 for 否 and 1 for 是.
    EXPECT_EQ(bodyOf(requests(kChoose).last()), QVariantMap({{"diagnoseUuid", firstUuid}, {"isSelect", 0}}));
    EXPECT_EQ(cardText(), QStringLiteral("2.是否有乳头溢液、乳头内陷或乳房皮肤凹陷？"));
    // The questionnaire works with two cards that change roles: after the slide the current one
    // rests in this place, and the other is kept but taken out of the view.
    EXPECT_EQ(questionnaire()->curTestView()->frame(), QRectF(10, 84, 300, 180));
    EXPECT_FALSE(questionnaire()->nextTestView()->parentWidget()) << "the old card left the view";
    // This second 否 leads to a node that ends the questionnaire, so the result page opens instead
    // of a third card.
    answer(QStringLiteral("否"));

    ASSERT_EQ(topPageId(), QStringLiteral("S10010"));
    EXPECT_EQ(title(), QStringLiteral("自测结果"));
    EXPECT_TRUE(seesText(QStringLiteral("  就诊建议")));
    EXPECT_TRUE(seesText(QStringLiteral("  推荐科室")));
    EXPECT_TRUE(seesText(QStringLiteral("建议到乳腺外科就诊，做乳腺超声明确肿块性质。")));
    EXPECT_TRUE(seesText(QStringLiteral("超声医学科")));
    screenshot(QStringLiteral("S10010-result"));

    ASSERT_TRUE(tap(QStringLiteral("乳腺外科")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10011"));
    // The doctor list gets what it needs as parameters, with mixed types: the IDs and flags are
    // text and curOrderType is a number. The chosen Diagnose node goes along too.
    const QVariantMap params = topParameters();
    EXPECT_EQ(params.value("deptId"), QVariant("2016"));
    EXPECT_EQ(params.value("deptName"), QVariant("乳腺外科"));
    EXPECT_EQ(params.value("isKSYS"), QVariant("0"));
    EXPECT_EQ(params.value("doctorListType"), QVariant("2"));
    EXPECT_EQ(params.value("curOrderType"), QVariant(1));
    EXPECT_TRUE(kit::unwrap<Diagnose>(params.value("diagnose")));
    // Choosing a department also writes the order type and the department to the shared order
    // manager, apart from the page parameters. Both places have to agree on department 2016.
    EXPECT_EQ(session::OrderInfoManager::shareManager()->orderType, 1);
    EXPECT_EQ(kit::stringValue(session::OrderInfoManager::shareManager()->selectedDeparment->ID), QStringLiteral("2016"));
    EXPECT_EQ(title(), QStringLiteral("乳腺外科"));
    // The order of the conditions matters: there must be a table, then a section, before the rows
    // of section 0 can be counted.
    ASSERT_TRUE(waitUntil([&] { return table() && table()->numberOfSections() > 0 && table()->numberOfRows(0) > 0; }));
    screenshot(QStringLiteral("S10011-from-triage"));

    // Back to the result, then past the questionnaire to the body map.
    goBack();
    ASSERT_EQ(topPageId(), QStringLiteral("S10010"));
    // The result was reached from S10009, yet going back lands on S10001: the finished
    // questionnaire and the symptom page are both passed over.
    goBack();
    ASSERT_EQ(topPageId(), QStringLiteral("S10001"));
    EXPECT_EQ(requests(kBodyList).size(), 1) << "the list stays loaded";
    EXPECT_FALSE(bodyMap()->singleSelectView()->isShowing()) << "the sex is not asked again";
}

TEST_F(TriageScreensTest, TapsOnTheTallPageAndTheirEdges) {
    openBodyMap(1);
    EXPECT_EQ(bodyMap()->scrollView()->frame(), QRectF(0, 94, 320, 444));
    EXPECT_EQ(bodyMap()->frontImageView()->frame(), QRectF(0, 2, 320, 440));
    screenshot(QStringLiteral("S10001-male-front"));
    struct Tap {
        const char* what;
        int sex;
        // The side the tap is meant for; the loop turns the body when the other one is showing.
        bool back;
        QPointF point;
        const char* part;   // "": nothing opens
    };
    // Points inside a part expect its ID; points on a border, beside the body or below the feet
    // expect nothing. The female rows show that the drawings have regions of their own: (155, 200)
    // is part 7 there, while the male belly is still hit at (160, 180).
    const Tap taps[] = {
        {"male head", 1, false, {158, 40}, "1"},
        {"male neck", 1, false, {159, 75}, "2"},
        {"male belly", 1, false, {160, 180}, "4"},
        {"male shorts", 1, false, {160, 220}, "7"},
        {"male knee", 1, false, {140, 308}, "12"},
        {"male hand", 1, false, {91, 250}, "11"},
        {"border of head and neck", 1, false, {150, 60}, ""},
        {"border of chest and arm", 1, false, {125, 120}, ""},
        {"beside the body", 1, false, {30, 200}, ""},
        {"below the feet", 1, false, {160, 400}, ""},
        {"male upper back", 1, true, {160, 120}, "9"},
        {"male lower back", 1, true, {160, 200}, "8"},
        {"female belly", 2, false, {155, 175}, "4"},
        {"female hips (the male belly's place)", 2, false, {155, 200}, "7"},
        {"female thigh", 2, false, {140, 250}, "12"},
        {"female waist from behind", 2, true, {155, 205}, "8"},
        {"beside the female arm", 2, false, {67, 150}, ""},
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.what);
        // The page keeps its sex and side from row to row, so only what differs is changed. After
        // "male lower back" the next row, "female belly", needs both: the sex button takes 1 to 2,
        // and the turn button brings the front back.
        if (storedSex() != t.sex) {
            ASSERT_TRUE(kit::test::tap(bodyMap()->btnSwitchSex()));
            advance(1);
        }
        // True when the wrong side shows: front shown while the back is wanted, or back shown
        // while the front is wanted.
        if (bodyMap()->frontShown() == t.back) {
            ASSERT_TRUE(kit::test::tap(bodyMap()->btnTurn()));
            advance(1);
        }
        // The return value is left aside, because a tap that hits no part is a valid case here;
        // the opened part decides.
        tapBody(t.point);
        EXPECT_EQ(openedPart(), QString::fromLatin1(t.part));
        if (topPageId() == QStringLiteral("S10003")) goBack();
        // Also catches a tap that opened some page other than the symptoms, which openedPart()
        // would report as empty.
        ASSERT_EQ(topPageId(), QStringLiteral("S10001"));
    }
}

TEST_F(ShortScreenTriageTest, TapsOnTheShortPageShrinkOnlyVertically) {
    openBodyMap(1);
    EXPECT_EQ(bodyMap()->scrollView()->frame(), QRectF(0, 94, 320, 356));
    // 356 less the same margin of 2 above and below gives 352; the width stays 320.
    EXPECT_EQ(bodyMap()->frontImageView()->frame(), QRectF(0, 2, 320, 352)) << "the short page's own picture";
    // Centred and 10 points below the page: 141 + 38 / 2 = 160, half of 320, and 94 + 356 + 10 =
    // 460.
    EXPECT_EQ(bodyMap()->pageControl()->frame(), QRectF(141, 460, 38, 4));
    screenshot(QStringLiteral("S10001-short-screen"));
    struct Tap {
        const char* what;
        int sex;
        QPointF point;
        const char* part;
    };
    // Heights shrink by 356 / 444, about 0.802, while x stays as it is. The head's end at 60 on
    // the tall page comes to 48.11, so a tap at 50 is already the neck. The chest's end at 150
    // comes to 120.27, which puts 120 in the chest and 121 in the belly. The legs' end at 380
    // comes to 304.7, so 306 misses.
    const Tap taps[] = {
        {"male head (16.04 to 48.11)", 1, {150, 30}, "1"},
        {"just below the head's end", 1, {150, 50}, "2"},
        {"male chest", 1, {160, 100}, "3"},
        {"male legs", 1, {140, 280}, "12"},
        {"below the legs' end at 304.7", 1, {140, 306}, ""},
        {"male arm, x as on the tall page", 1, {100, 140}, "11"},
        {"the chest's last row of points (120.27)", 1, {160, 120}, "3"},
        {"the belly's first row of points", 1, {160, 121}, "4"},
        {"female belly ends at 152.3", 2, {155, 155}, "7"},
        {"female legs", 2, {140, 250}, "12"},
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.what);
        if (storedSex() != t.sex) {
            ASSERT_TRUE(kit::test::tap(bodyMap()->btnSwitchSex()));
            advance(1);
        }
        tapBody(t.point);
        EXPECT_EQ(openedPart(), QString::fromLatin1(t.part));
        if (topPageId() == QStringLiteral("S10003")) goBack();
        ASSERT_EQ(topPageId(), QStringLiteral("S10001"));
    }
    // The symptom list fits the shorter screen too.
    tapBody({150, 30});
    ASSERT_TRUE(waitForAnswer(kSymptoms));
    // The table starts at 114 and is 480 - 169 = 311 high, so it ends at 425 on this screen.
    EXPECT_EQ(symptomPage()->tableView()->frame(), QRectF(10, 114, 300, 480 - 169));
}

TEST_F(TriageScreensTest, SexButtonFlipAndListPage) {
    // Starts from the male front. The pointer taken next is used throughout, also after pages have
    // been pushed and popped, because the body map stays below them.
    openBodyMap(1);
    auto* map = bodyMap();
    // The sex button switches the stored sex and the pictures, after a fade.
    ASSERT_TRUE(kit::test::tap(map->btnSwitchSex()));
    // The stored sex changes at the tap itself, while the body starts invisible and fades in as
    // the clock advances. Checking the alpha before any advance() is what shows the fade.
    EXPECT_EQ(storedSex(), 2);
    EXPECT_EQ(map->bodyFrontView()->alpha(), 0);
    advance(0.5);
    EXPECT_EQ(map->bodyFrontView()->alpha(), 1);
    // The button's icon tells the sex now shown, not the one a tap would change to.
    EXPECT_EQ(map->btnSwitchSex()->image(kit::ControlState::Normal), kit::Image::named(QStringLiteral("icon_female.svg")));
    ASSERT_TRUE(kit::test::tap(map->btnSwitchSex()));
    advance(1);
    EXPECT_EQ(storedSex(), 1);
    EXPECT_EQ(map->btnSwitchSex()->image(kit::ControlState::Normal), kit::Image::named(QStringLiteral("icon_male.svg")));

    // Flip: the buttons leave during the turn and come back, the title tells
    // the other side.
    ASSERT_TRUE(kit::test::tap(map->btnTurn()));
    // Checked before the clock moves: the button has no parent during the turn, and 0.75 s later
    // it is visible again with its new title.
    EXPECT_FALSE(map->btnTurn()->parentWidget());
    advance(0.75);
    EXPECT_FALSE(map->frontShown());
    EXPECT_TRUE(map->btnTurn()->isVisible());
    EXPECT_EQ(map->btnTurn()->title(kit::ControlState::Normal), QStringLiteral("查看正面"));
    EXPECT_TRUE(map->btnSwitchSex()->isVisible());
    screenshot(QStringLiteral("S10001-male-back"));
    // A tap now reads the back: the lower back is 腰部.
    tapBody({160, 220});
    ASSERT_EQ(openedPart(), QStringLiteral("8"));
    ASSERT_TRUE(waitForAnswer(kSymptoms));
    EXPECT_EQ(symptomPage()->lblTitle()->text(), QStringLiteral("腰部"));
    goBack();
    EXPECT_FALSE(bodyMap()->frontShown()) << "the side shown stays";

    // To the list page and back: the title reads each page.
    EXPECT_EQ(map->titleLabel()->text(), QStringLiteral("身体部分"));
    // The finger moves 200 points to the left, less than the page width of 320. An offset of
    // exactly 320 afterwards shows that the scroll view settled on a whole page.
    map->scrollView()->simulateDrag({-200, 0}, {-300, 0});
    advance(1);
    EXPECT_EQ(map->scrollView()->contentOffset().x(), 320);
    EXPECT_EQ(map->titleLabel()->text(), QStringLiteral("列表"));
    EXPECT_EQ(map->pageControl()->currentPage(), 1u);
    // One row for each of the 11 body parts, so parts can be picked here without the drawing.
    EXPECT_EQ(map->tableView()->numberOfRows(0), 11);
    screenshot(QStringLiteral("S10001-list"));
    ASSERT_TRUE(tap(QStringLiteral("上肢")));
    advance(1);
    ASSERT_EQ(openedPart(), QStringLiteral("11"));
    goBack();
    map->scrollView()->simulateDrag({200, 0}, {300, 0});
    advance(1);
    EXPECT_EQ(map->titleLabel()->text(), QStringLiteral("身体部位"));
    EXPECT_EQ(map->pageControl()->currentPage(), 0u);
}

// Each round goes from a failed load to a good one and ends on the home page, so the next failure
// meets a freshly opened body map.
TEST_F(TriageScreensTest, BodyPartListFailuresLeaveTheMapEmptyUntilTheNextOpening) {
    for (const Failure& f : failures()) {
        SCOPED_TRACE(f.kind);
        // Answered after the opening's own steps, so the message's delay shows.
        QVariantMap more = f.more;
        more.insert("delayMs", 300);
        fault(kBodyList, QString::fromLatin1(f.kind), more);
        storeSex(1);
        open(QStringLiteral("S10000"));
        // Counted after the home page is open and before the body map is, so the wait is for this
        // opening's request and not for one of an earlier round.
        const int asked = int(requests(kBodyList).size());
        open(QStringLiteral("S10001"));
        ASSERT_TRUE(waitForAnswer(kBodyList, asked + 1));
        ASSERT_TRUE(waitUntil([&] { return !progressShows(); }));
        EXPECT_EQ(progressText(), QString()) << "the message waits 0.3 s";
        // Just past the 0.3 s wait. The text was still empty before this step, so the two checks
        // together hold the delay in place.
        advance(0.31);
        EXPECT_EQ(progressText(), f.message);
        EXPECT_TRUE(bodyMap()->bodyPartAry().isEmpty());
        // The head's point. It opens part 1 further down once the list is loaded, so the missing
        // reaction here comes from the empty list.
        tapBody({158, 40});
        EXPECT_EQ(topPageId(), QStringLiteral("S10001")) << "nothing to pick";
        clearFaults();
        // The next opening loads again.
        open(QStringLiteral("S10000"));
        open(QStringLiteral("S10001"));
        ASSERT_TRUE(waitUntil([&] { return bodyMap()->bodyPartAry().size() == 11; }));
        advance(1);
        tapBody({158, 40});
        EXPECT_EQ(openedPart(), QStringLiteral("1"));
        open(QStringLiteral("S10000"));
    }
}

TEST_F(TriageScreensTest, SymptomFailuresKeepTheListAndANewPartStartsEmpty) {
    openBodyMap(1);
    tapBody({158, 40});
    ASSERT_TRUE(waitForAnswer(kSymptoms));
    // The head's three symptoms are loaded first so that there is something which could wrongly
    // stay on when the chest is opened next.
    EXPECT_EQ(symptomPage()->tableView()->numberOfRows(0), 3);
    goBack();
    for (const Failure& f : failures()) {
        SCOPED_TRACE(f.kind);
        fault(kSymptoms, QString::fromLatin1(f.kind), f.more);
        const int asked = int(requests(kSymptoms).size());
        tapBody({160, 120});
        ASSERT_EQ(openedPart(), QStringLiteral("3"));
        // The heading and the empty table are checked before the reply: both come from the body
        // part just picked and not from the back-end.
        EXPECT_EQ(symptomPage()->lblTitle()->text(), QStringLiteral("胸部")) << "the heading changes at once";
        EXPECT_EQ(symptomPage()->tableView()->numberOfRows(0), 0) << "the head's symptoms do not stay";
        ASSERT_TRUE(waitForAnswer(kSymptoms, asked + 1));
        advance(0.4);
        // The history is searched, so the message counts even if it is no longer on screen after
        // 0.4 s. It is forgotten after each round, because several failures share one text and an
        // old entry would pass for the new one.
        EXPECT_TRUE(progressHistory().contains(f.message));
        forgetProgressHistory();
        clearFaults();
        goBack();
    }
    // A success without "items" shows the fixed text and changes nothing;
    // an empty list shows no message.
    fault(kSymptoms, QStringLiteral("reply"), {{"once", true}, {"reply", QVariantMap{{"code", "0"}, {"flag", "0"}}}});
    int asked = int(requests(kSymptoms).size());
    tapBody({160, 120});
    ASSERT_TRUE(waitForAnswer(kSymptoms, asked + 1));
    advance(0.4);
    EXPECT_TRUE(progressHistory().contains(QStringLiteral("请求失败")));
    goBack();
    forgetProgressHistory();
    fault(kSymptoms, QStringLiteral("reply"),
          {{"once", true}, {"reply", QVariantMap{{"code", "0"}, {"flag", "0"}, {"items", QVariantList()}}}});
    asked = int(requests(kSymptoms).size());
    tapBody({160, 120});
    ASSERT_TRUE(waitForAnswer(kSymptoms, asked + 1));
    advance(0.4);
    // The pattern keeps entries with at least one character, so empty texts in the history do not
    // count as messages.
    EXPECT_EQ(progressHistory().filter(QRegularExpression(".+")), QStringList());
    EXPECT_EQ(symptomPage()->tableView()->numberOfRows(0), 0);
    // Pushed without a body part: no request.
    asked = int(requests(kSymptoms).size());
    // The parameter is there but holds plain text instead of a wrapped BodyPart, so the page has
    // no part to ask about.
    open(QStringLiteral("S10003"), {{"bodyPart", QStringLiteral("头部")}});
    // That no request is sent can only be seen by giving one the time to appear.
    letTheNetworkRun(200);
    EXPECT_EQ(requests(kSymptoms).size(), asked);
}

TEST_F(TriageScreensTest, QuestionnaireFailuresKeepTheQuestionToAnswerAgain) {
    walkToBreastLump();
    // The stack holds the first question only. The answer that succeeds at the end must still name
    // this uuid, although several failed answers went before it.
    const QVariant uuid = questionnaire()->diagnoseStack().last()->uuid;
    for (const Failure& f : failures()) {
        SCOPED_TRACE(f.kind);
        fault(kChoose, QString::fromLatin1(f.kind), f.more);
        // Earlier messages are wiped so that the text read below belongs to this answer.
        ui::MixProgressHUD::clearRecords();
        answer(QStringLiteral("是"));
        EXPECT_EQ(progressText(), f.message) << "at once";
        EXPECT_EQ(topPageId(), QStringLiteral("S10009"));
        EXPECT_EQ(cardText(), QStringLiteral("1.肿块是否随月经周期变化，经前胀痛明显？"));
        clearFaults();
    }
    // After the failures the same question accepts an answer. 是 ends the questionnaire directly,
    // whereas 否 leads to a second question.
    answer(QStringLiteral("是"));
    EXPECT_EQ(bodyOf(requests(kChoose).last()), QVariantMap({{"diagnoseUuid", uuid}, {"isSelect", 1}}));
    ASSERT_EQ(topPageId(), QStringLiteral("S10010"));
    EXPECT_TRUE(seesText(QStringLiteral("乳腺增生的可能性较大。建议月经干净后一周内到乳腺外科检查，并做乳腺超声。")));
}

TEST_F(TriageScreensTest, FirstQuestionFailuresLeaveAnEmptyCardThatTakesNoAnswer) {
    openBodyMap(2);
    tapBody({155, 120});
    ASSERT_TRUE(waitForAnswer(kSymptoms));
    advance(1);
    // Adds a reply that succeeds by its code and flag but carries no diagnoseItem. It is expected
    // to look just like a failure, with the fixed text.
    const QList<Failure> cases = failures() << Failure{"reply", {{"reply", QVariantMap{{"code", "0"}, {"flag", "0"}}}},
                                                       QStringLiteral("请求失败")};
    for (const Failure& f : cases) {
        SCOPED_TRACE(f.kind);
        fault(kDiagnose, QString::fromLatin1(f.kind), f.more);
        ASSERT_TRUE(tap(QStringLiteral("心慌")));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10009"));
        ASSERT_TRUE(waitUntil([&] { return !progressShows() || progressText() != QString(); }));
        EXPECT_EQ(progressText(), f.message);
        // The number label already reads 1 and the content is empty. Such a card must not accept
        // taps, since there is no question whose uuid could be sent.
        EXPECT_EQ(cardText(), QStringLiteral("1."));
        EXPECT_FALSE(questionnaire()->curTestView()->isUserInteractionEnabled());
        EXPECT_FALSE(kit::test::tap(questionnaire()->curTestView()->btnYes()));
        clearFaults();
        // Returns to the chest's symptom list, which is still loaded, so the next round can tap 心慌
        // again without a new request.
        goBack();
    }
    // A level given as text, and none at all.
    QVariantMap node{{"diagnoseUuid", "x"}, {"diagnoseContent", "是否心慌？"}, {"level", "3"}, {"isEnd", 1}};
    fault(kDiagnose, QStringLiteral("reply"),
          {{"once", true}, {"reply", QVariantMap{{"code", "0"}, {"flag", "0"}, {"diagnoseItem", node}}}});
    ASSERT_TRUE(tap(QStringLiteral("心慌")));
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return cardText() != QStringLiteral("1."); }));
    EXPECT_EQ(cardText(), QStringLiteral("3.是否心慌？")) << "a last node first is still asked";
    EXPECT_EQ(topPageId(), QStringLiteral("S10009"));
    goBack();
    node.remove("level");
    fault(kDiagnose, QStringLiteral("reply"),
          {{"once", true}, {"reply", QVariantMap{{"code", "0"}, {"flag", "0"}, {"diagnoseItem", node}}}});
    ASSERT_TRUE(tap(QStringLiteral("心慌")));
    advance(1);
    // The prefix "0." also tells the arrived question from the empty card, which starts with "1.".
    ASSERT_TRUE(waitUntil([&] { return cardText().startsWith(QStringLiteral("0.")); }));
}

TEST_F(TriageScreensTest, LeavingDuringAnAnswerDropsItsReply) {
    walkToBreastLump();
    fault(kChoose, QStringLiteral("delay"), {{"once", true}, {"delayMs", 800}});
    SelfTestView* card = questionnaire()->curTestView();
    // Tapped directly and not through answer(), which would wait for the very reply that has to be
    // late here.
    ASSERT_TRUE(kit::test::tap(card->btnYes()));
    kit::test::tap(card->btnNO());   // the card is busy until the reply
    goBack();
    ASSERT_EQ(topPageId(), QStringLiteral("S10003"));
    // Longer than the 800 ms delay, so the reply has had its time before the checks that nothing
    // came of it.
    letTheNetworkRun(1200);
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10003")) << "the late reply opens nothing";
    EXPECT_EQ(requests(kChoose).size(), 1) << "no second answer before the reply";
    // The next questionnaire starts from its first question.
    ASSERT_TRUE(tap(QStringLiteral("乳房胀痛")));
    advance(1);
    // A stack of one entry shows that nothing of the abandoned questionnaire is carried over. The
    // screen is tested first because the condition may run before it can be used.
    ASSERT_TRUE(waitUntil([&] { return questionnaire() && questionnaire()->diagnoseStack().size() == 1; }));
    EXPECT_EQ(cardText(), QStringLiteral("1.您目前是否在哺乳期？"));
    EXPECT_EQ(title(), QStringLiteral("乳房胀痛分诊自测"));
    // The last questionnaire was left while its card was busy; the new one must accept touches
    // again.
    EXPECT_TRUE(questionnaire()->curTestView()->isUserInteractionEnabled());
}

// Opens the result page directly with a node built here, so that it can hold departments without
// an ID or a name. Section 0 is the advice and section 1 the departments.
TEST_F(TriageScreensTest, ResultWithoutDepartmentsAndWithBrokenOnes) {
    auto node = net::makeModel<Diagnose>(
        {{"diagnoseUuid", "e"}, {"diagnoseContent", "多喝水，注意休息。"}, {"isEnd", 1},
         {"deptInfoItemList", QVariantList{QVariantMap{{"deptName", "无编号科室"}}, QVariantMap{{"deptId", "2013"}},
                                           QVariantMap{{"deptId", "2013"}, {"deptName", "普通内科"}}}}});
    open(QStringLiteral("S10000"));
    open(QStringLiteral("S10010"), {{"diagnose", kit::wrap(node)}});
    ASSERT_TRUE(result());
    // Incomplete departments still get a row; what is missing matters only when the row is tapped.
    EXPECT_EQ(result()->tableView()->numberOfRows(1), 3);
    EXPECT_EQ(result()->tableView()->frame(), QRectF(10, 74, 300, 568 - 74));
    EXPECT_EQ(result()->tableView()->rectForRow({1, 0}).height(), 54);
    EXPECT_EQ(result()->tableView()->rectForHeader(0).height(), 30);
    ASSERT_TRUE(tap(QStringLiteral("无编号科室")));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10010")) << "no id: nothing opens";
    // This department has no name and therefore no text to find, so the row is tapped by its
    // index.
    kit::test::tapRow(result()->tableView(), {1, 1});
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10010")) << "no name: nothing opens";
    // The complete department opens its list from the same table, which shows that the silence of
    // the two rows above is due to their missing data.
    ASSERT_TRUE(tap(QStringLiteral("普通内科")));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10011"));
    goBack();

    // None recommended: the single row does nothing.
    auto none = net::makeModel<Diagnose>({{"diagnoseUuid", "e"}, {"diagnoseContent", "无需就诊。"}, {"isEnd", 1}});
    open(QStringLiteral("S10000"));
    open(QStringLiteral("S10010"), {{"diagnose", kit::wrap(none)}});
    EXPECT_EQ(result()->tableView()->numberOfRows(1), 1);
    EXPECT_TRUE(seesText(QStringLiteral("暂无推荐科室")));
    screenshot(QStringLiteral("S10010-no-department"));
    // Whether the row takes the tap does not matter, so the result is ignored; only the page
    // staying on top counts.
    tap(QStringLiteral("暂无推荐科室"));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10010"));
    // The advice row is as high as its text.
    EXPECT_EQ(result()->tableView()->rectForRow({0, 0}).height(), result()->adviceHeight());
}

TEST_F(TriageScreensTest, SelfTestPageFailuresAndAddresses) {
    // Read at run time, because a complete address for the survey page needs the sandbox's own
    // base.
    const QString base = sandbox().baseURL();
    struct Case {
        const char* what;
        QString kind;
        QVariantMap more;
        // Empty when no message is expected, which holds for the page that loads and for flag "1".
        QString message;
        bool loads;
    };
    // Wraps a reply in the option that the "reply" fault expects.
    auto reply = [](const QVariantMap& r) { return QVariantMap{{"reply", r}}; };
    // Flag "1" stays silent and loads nothing even though its address is good. With flag "0" the
    // address must be present and complete: a missing, a relative and a javascript: one all end in
    // the fixed text. The last case has an empty kind, so no fault is set and the sandbox's normal
    // answer loads the page.
    const QList<Case> cases = {
        {"500", "status", {{"status", 500}}, QStringLiteral("请求失败"), false},
        {"not JSON", "unparsable", {}, QStringLiteral("请求失败"), false},
        {"dropped", "drop", {}, QStringLiteral("请求失败"), false},
        {"refused with a message", "code", {{"code", "1"}, {"message", "问卷暂未开放"}}, QStringLiteral("问卷暂未开放"), false},
        {"flag 1: nothing", "reply", reply({{"code", "0"}, {"flag", "1"}, {"url", base + "/pages/survey/index.html"}}), QString(),
         false},
        {"no url", "reply", reply({{"code", "0"}, {"flag", "0"}}), QStringLiteral("请求失败"), false},
        {"a relative address", "reply", reply({{"code", "0"}, {"flag", "0"}, {"url", "/pages/survey/index.html"}}),
         QStringLiteral("请求失败"), false},
        {"a script address", "reply", reply({{"code", "0"}, {"flag", "0"}, {"url", "javascript:alert(1)"}}),
         QStringLiteral("请求失败"), false},
        {"the back-end's page", "", {}, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.kind.isEmpty()) fault(kSurvey, c.kind, c.more);
        open(QStringLiteral("S10000"));
        // Cleared after the home page has opened, so that only messages of the self-test page are
        // read below.
        ui::MixProgressHUD::clearRecords();
        const int before = int(requests(kSurvey).size());
        open(QStringLiteral("S10058"));
        ASSERT_TRUE(waitForAnswer(kSurvey, before + 1));
        // Shorter than the 0.3 s that the body map's message waits, so the text has to be up
        // sooner here.
        advance(0.1);
        auto* page = screenAs<SelfTestHTMLViewController>();
        EXPECT_EQ(progressText(), c.message);
        if (c.loads) {
            ASSERT_TRUE(waitUntil([&] { return !page->webView()->url().isEmpty() && !page->webView()->isLoading(); }, 30000));
        } else {
            // Gives a load that should not happen the time to begin. An untouched web view may
            // report either no address or about:blank, and both count as nothing loaded.
            letTheNetworkRun(200);
            EXPECT_TRUE(page->webView()->url().isEmpty() || page->webView()->url() == QUrl(QStringLiteral("about:blank")));
        }
        clearFaults();
    }
}

TEST_F(TriageScreensTest, SelfTestPageLeftBeforeItsAddressCameLoadsWhenShownAgain) {
    open(QStringLiteral("S10000"));
    // This delay has no "once", so it holds until clearFaults(), which comes before the page is
    // shown again.
    fault(kSurvey, QStringLiteral("delay"), {{"delayMs", 800}});
    open(QStringLiteral("S10058"));
    auto* page = screenAs<SelfTestHTMLViewController>();
    ASSERT_TRUE(page);
    // "智能分诊" before the address came: leaving cancels the asking.
    ASSERT_TRUE(tap(QStringLiteral("智能分诊")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10001"));
    // Runs past the 800 ms, so a reply to the first request can no longer arrive and be taken for
    // the second one.
    letTheNetworkRun(1000);
    clearFaults();
    // Counted just before going back, so the wait proves that showing the page again sent a new
    // request.
    const int before = int(requests(kSurvey).size());
    goBack();
    ASSERT_EQ(topPageId(), QStringLiteral("S10058"));
    ASSERT_TRUE(waitForAnswer(kSurvey, before + 1));
    ASSERT_TRUE(waitUntil([&] { return !page->webView()->url().isEmpty() && !page->webView()->isLoading(); }, 30000));
    EXPECT_EQ(page->webView()->url().path(), QStringLiteral("/pages/survey/index.html"));

    // Loaded, the page stays as it is when shown again: nothing is asked.
    ASSERT_TRUE(tap(QStringLiteral("智能分诊")));
    advance(1);
    goBack();
    // Time for a request that should not come; the count stays at the one sent when the page was
    // shown again.
    letTheNetworkRun(300);
    EXPECT_EQ(requests(kSurvey).size(), before + 1);
    EXPECT_EQ(page->webView()->url().path(), QStringLiteral("/pages/survey/index.html"));
}

TEST_F(TriageScreensTest, SelfTestPageResultLinksIntoTheApp) {
    open(QStringLiteral("S10000"));
    open(QStringLiteral("S10058"));
    auto* page = screenAs<SelfTestHTMLViewController>();
    ASSERT_TRUE(waitUntil([&] { return !page->webView()->url().isEmpty() && !page->webView()->isLoading(); }, 30000));
    QVariant answered;
    // Every answer "是", then the result with its department links.
    page->webView()->evaluateScript(
        QStringLiteral("for (var i = 0; i < 8; i++) { var e = document.getElementById('q' + i + '_1'); e.checked = true;"
                       " e.onchange(); } document.getElementById('go').click();"
                       " document.getElementById('advice').textContent"),
        [&](const QVariant& v) { answered = v; });
    ASSERT_TRUE(waitUntil([&] { return answered.isValid(); }));
    EXPECT_EQ(answered.toString(), QStringLiteral("您的生活方式很健康，请继续保持，每年做一次健康体检。"));
    // The link is followed in the web page and reaches the app some time later, so the doctor list
    // is awaited instead of expected at once.
    page->webView()->evaluateScript(QStringLiteral("document.getElementById('dept2013').click()"));
    ASSERT_TRUE(waitUntil([&] { return topPageId() == QStringLiteral("S10011"); }, 10000));
    advance(1);
    EXPECT_EQ(topParameters().value("deptId"), QVariant("2013"));
    EXPECT_EQ(topParameters().value("deptName"), QVariant("普通内科"));
    goBack();
    ASSERT_EQ(topPageId(), QStringLiteral("S10058"));
    EXPECT_EQ(requests(kSurvey).size(), 1) << "shown again without a push, the page stays";
}

// schemeScript() is static and builds text only, so this needs neither the app nor the sandbox and
// uses a plain TEST.
TEST(SelfTestScript, SchemeWordStaysText) {
    EXPECT_EQ(SelfTestHTMLViewController::schemeScript(QStringLiteral("qermotVantoroSolmereBrackwell")),
              QStringLiteral("$GC.AppScheme = 'qermotVantoroSolmereBrackwell';"));
    EXPECT_EQ(SelfTestHTMLViewController::schemeScript(QStringLiteral("a';alert(1);'\\")),
              QStringLiteral("$GC.AppScheme = 'a\\';alert(1);\\'\\\\';"));
}
