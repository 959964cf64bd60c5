// The doctor pages' rows and panels and the texts the pages make: schedule
// labels by status and department, the unit after the price, the rules row's
// button, the extra-slot panel's widths, the expert-group row's tags and
// photos, the merged-search records, the same-day introduction as markup and
// the expert-group page's address.

#include "kit/testing/Printers.h"

#include "doctors/DoctorInfoCardCell.h"
#include "doctors/DoctorProfileCell.h"
#include "doctors/DoctorInfoViewControllerBase.h"
#include "doctors/ExpertGroup.h"
#include "doctors/ExpertGroupCell.h"
#include "doctors/GroupHomePageViewController.h"
#include "doctors/JiaHaoView.h"
#include "doctors/ScheduleCell.h"

#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <QCoreApplication>
#include <QEvent>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// The text must be valid JSON, because the parse result is dereferenced without a check; the
// function is meant for literals written in the tests.
QVariantMap dict(const char* json) { return kit::json::parse(QByteArray(json))->toMap(); }

TEST(ScheduleCell, StatusLabelsFollowTheStatusAndTheDepartment) {
    struct Case {
        int status;
        const char* dept;
        const char* title;   // on the button
        const char* image;
    };
    const QList<Case> cases = {
        {0, "妇科", "截止", "icon_wuhao@2x.png"},
        {1, "妇科", "停诊", "icon_wuhao@2x.png"},
        {2, "妇科", "停止", "icon_wuhao@2x.png"},
        {3, "妇科", "约满", "icon_wuhao@2x.png"},
        {3, "", "约满", "icon_wuhao@2x.png"},
        {3, "产科", "现场预约", "现场预约.png"},
        {3, "围产医学", "现场预约", "现场预约.png"},
        {4, "产科", "预约", "icon_youhao@2x.png"},
        {5, "妇科", "未开", "icon_wuhao@2x.png"},
        {7, "妇科", "未开", "icon_wuhao@2x.png"},
        {-1, "产科", "未开", "icon_wuhao@2x.png"},
    };
    // One cell for every case: a reused row follows the new department.
    ScheduleCell cell(kit::TableViewCell::Style::Default, QStringLiteral("s"));
    // The order of the rows is part of the test. {3, ""} is followed by {3, "产科"}: the status
    // stays the same, so the department alone has to turn 约满 into the on-site picture. {4, "产科"}
    // then has to bring a button text back after two rows without one.
    for (const Case& c : cases) {
        cell.setDeptName(QString::fromUtf8(c.dept));
        cell.setScheduleStatus(c.status);
        // The on-site picture carries the words itself.
        const bool inPicture = QString::fromUtf8(c.image) == QStringLiteral("现场预约.png");
        // For the two on-site rows the title column is not what is compared: an empty button title
        // is expected, since text over the picture would show the words twice.
        EXPECT_EQ(cell.status()->currentTitle(), inPicture ? QString() : QString::fromUtf8(c.title)) << c.status << c.dept;
        EXPECT_EQ(cell.statusImageName(), QString::fromUtf8(c.image)) << c.status << c.dept;
        EXPECT_FALSE(kit::Image::named(cell.statusImageName()).isNull()) << c.image;
    }
}

// Every picture the doctor pages, the search and the expert-group rows draw
// by name is in the bundle, so no control falls back to an empty square.
TEST(DoctorPagePictures, EveryNamedPictureIsBundled) {
    // A name that cannot be found gives a null image. The names come in several forms, with @2x,
    // without it and once without an extension (doctor_header), so a changed lookup fails here as
    // well as a missing file.
    for (const char* name : {"icon_wuhao@2x.png", "icon_youhao@2x.png", "现场预约.png", "button_open@2x.png",
                             "button_close@2x.png", "dotbar_clear.png", "dotbar_green.png", "icon_slash_gray.png",
                             "icon_practice.png", "icon_speciality.png", "icon_introduction.png", "round_bottom.png",
                             "icon_row_delete.png", "default_right_arrow.png", "doctor_header", "expert_small.png", "icon_search.png",
                             "banner@2x.png", "navi_default_back@2x.png"}) {
        EXPECT_FALSE(kit::Image::named(QString::fromUtf8(name)).isNull()) << name;
    }
}

TEST(ScheduleCell, TheUnitStandsRightAfterThePrice) {
    ScheduleCell cell(kit::TableViewCell::Style::Default, QStringLiteral("s"));
    cell.setClinicTypeText(QStringLiteral("专家门诊"));
    // One cell takes the three prices in turn, so the unit has to be placed again on each call,
    // after the longer price as well as after the null one. It is tied to the price label's right
    // edge, not to a fixed position.
    for (const QString& price : {QStringLiteral("10.0"), QStringLiteral("12345.5"), QString()}) {
        cell.setClinicPriceText(price);
        EXPECT_DOUBLE_EQ(cell.lblClinicPrice()->frame().left(), cell.lblClinicType()->frame().right() + 10);
        EXPECT_DOUBLE_EQ(cell.lblUnit()->frame().left(), cell.lblClinicPrice()->frame().right()) << price.toStdString();
        EXPECT_EQ(cell.lblUnit()->text(), QStringLiteral("元"));
    }
}

TEST(DoctorInfoCards, HeightsFollowTheTextAndTheRulesButtonItsState) {
    DoctorInfoCardCell card(kit::TableViewCell::Style::Default, QStringLiteral("c"));
    card.setCardWidth(300);
    card.setDesLableText(QString());
    const double empty = card.cellHeight();
    EXPECT_DOUBLE_EQ(empty, card.titleLabel()->frame().bottom() + 20);
    card.setDesLableText(QString(400, QChar(0x4E2D)));
    EXPECT_GT(card.cellHeight(), empty + 100);

    DoctorInfoLastCell rules(kit::TableViewCell::Style::Default, QStringLiteral("r"));
    // The picture is the opposite of the state: with the details shown the button offers to close
    // them, and with the details hidden it offers to open them.
    rules.setIsShowDetail(true);
    EXPECT_EQ(rules.orderButtonImage(), QStringLiteral("button_close@2x.png"));
    rules.setIsShowDetail(false);
    EXPECT_EQ(rules.orderButtonImage(), QStringLiteral("button_open@2x.png"));
    rules.setCardWidth(300);
    rules.setDesLabelText(QStringLiteral("医生规则:\n\n请提前到诊\n"));
    EXPECT_DOUBLE_EQ(rules.cellHeight(), rules.desLabel()->frame().bottom() + 5);
}

TEST(JiaHaoView, ApplyButtonAndTextWidthsFollowTheSlotState) {
    auto team = net::makeModel<doctors::ExpertTeam>(dict(R"({"teamId": 11, "teamName": "高危妊娠", "plusDemand": "孕周满 12 周"})"));
    struct Case {
        QVariant status;
        bool button;
        double textWidth;
    };
    // The status may be missing, a text or a number, and both the text "4" and the number 3 hide
    // the button. The text's width follows: beside the button it has 300 - 80 = 220, without the
    // button 300 - 20 = 280.
    const QList<Case> cases = {
        {QVariant(), true, 300 - 80},
        {QStringLiteral("0"), true, 300 - 80},
        {QStringLiteral("4"), false, 300 - 20},
        {3, false, 300 - 20},
    };
    for (const Case& c : cases) {
        // Each case gets a new panel of height 0, so the height read below is the panel's own
        // result: the title, the content right under it, and a margin of 10.
        JiaHaoView panel(QRectF(0, 0, 300, 0));
        panel.setExpertTeam(team, c.status);
        EXPECT_EQ(panel.jiahaoBtn()->isHidden(), !c.button) << c.status.toString().toStdString();
        EXPECT_DOUBLE_EQ(panel.titleLable()->frame().width(), c.textWidth);
        EXPECT_DOUBLE_EQ(panel.contentLabel()->frame().top(), panel.titleLable()->frame().bottom());
        EXPECT_DOUBLE_EQ(panel.frame().height(), panel.contentLabel()->frame().bottom() + 10);
        EXPECT_EQ(panel.titleLable()->text(), QStringLiteral("高危妊娠专家团队将根据您的病情分配医生进行初诊"));
        EXPECT_EQ(panel.contentLabel()->text(), QStringLiteral("疾病要求: 孕周满 12 周"));
        EXPECT_EQ(panel.jiahaoBtn()->currentTitle(), QStringLiteral("申请加号"));
    }
    // No team: the panel stays as it was.
    JiaHaoView panel(QRectF(0, 0, 300, 0));
    panel.setExpertTeam(nullptr, 0);
    EXPECT_DOUBLE_EQ(panel.frame().height(), 0);
}

TEST(ExpertGroupRecords, DiseaseAndGroupKeysAndReadings) {
    struct Case {
        const char* json;
        const char* uuid;
        const char* name;
    };
    // Two pairs of keys feed the same fields, and the disease keys win: with both present, uuid
    // becomes d1 and not u1, and name becomes 哮喘 and not n1. A null diseaseName counts as absent,
    // so the second row falls back to n1.
    const QList<Case> cases = {
        {R"({"uuid": "u1", "diseaseId": "d1", "name": "n1", "diseaseName": "哮喘"})", "d1", "哮喘"},
        {R"({"uuid": "u1", "name": "n1", "diseaseName": null})", "u1", "n1"},
        {R"({"diseaseId": "d2", "diseaseName": ""})", "d2", ""},
    };
    for (const Case& c : cases) {
        const auto disease = net::makeModel<doctors::Disease>(dict(c.json));
        EXPECT_EQ(kit::stringValue(disease->uuid), QString::fromUtf8(c.uuid)) << c.json;
        EXPECT_EQ(kit::stringValue(disease->name), QString::fromUtf8(c.name)) << c.json;
    }
    const auto result = net::makeModel<doctors::ExpertGroupResult>(dict(R"({
        "expertGroup": {"teamId": "42", "number": "7", "teamName": "胎儿医学", "url": "https://h/x?to=y",
                        "memberList": [{"doctorId": "1"}, 5], "diseaseList": [{"diseaseName": "双胎"}]},
        "moduleShowRuleList": [{"module": "doctor", "sort": "2", "isView": "1", "hasMore": 0}]})"));
    // The field is spelt expetGroup, while the reply's key is expertGroup. This has to be an
    // assert, because the lines below read through the pointer.
    ASSERT_TRUE(result->expetGroup);
    EXPECT_EQ(result->expetGroup->teamId, 42);
    EXPECT_EQ(result->expetGroup->number, 7);
    EXPECT_EQ(kit::stringValue(result->expetGroup->teamUrl), QStringLiteral("https://h/x?to=y"));
    EXPECT_EQ(result->expetGroup->memberList.toList().size(), 1);   // the non-dictionary is skipped
    const auto rules = net::modelsOf<doctors::ModuleShowRule>(result->moduleShowResults);
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules.first()->sort, 2);
    EXPECT_TRUE(rules.first()->isView);
    EXPECT_FALSE(rules.first()->hasMore);
    // Not a dictionary under "expertGroup": no group.
    EXPECT_FALSE(net::makeModel<doctors::ExpertGroupResult>(dict(R"({"expertGroup": []})"))->expetGroup);
}

// Builds a group from mere counts, through the same decoding a reply gets. The diseases all carry
// one name, so the tags have equal texts. The default name is also the text counted at the end of
// the cell test, so the two must change together.
doctors::ExpertGroupPtr groupWith(int members, int diseases, const QString& diseaseName = QStringLiteral("妊娠期糖尿病")) {
    QVariantList memberList, diseaseList;
    for (int i = 0; i < members; ++i) memberList << QVariantMap{{QStringLiteral("doctorId"), QString::number(i)}};
    for (int i = 0; i < diseases; ++i) diseaseList << QVariantMap{{QStringLiteral("diseaseName"), diseaseName}};
    return net::makeModel<doctors::ExpertGroup>({{QStringLiteral("teamName"), QStringLiteral("高危妊娠")},
                                                  {QStringLiteral("teamIntroduction"), QStringLiteral("多学科联合诊疗")},
                                                  {QStringLiteral("memberList"), memberList},
                                                  {QStringLiteral("diseaseList"), diseaseList}});
}

TEST(ExpertGroupCell, PhotosTagsAndHeightFollowTheGroup) {
    ExpertGroupCell cell(kit::TableViewCell::Style::Default, QStringLiteral("g"));
    struct Case {
        int members, diseases, photos;
    };
    // The number of photos is not the number of members: 5 members give 3, 1 gives 2 and none
    // gives 1, which fits one more than the members with a ceiling of three. The same cell goes
    // from many to none, so it must drop earlier photos and tags.
    for (const Case& c : QList<Case>{{5, 12, 3}, {1, 1, 2}, {0, 0, 1}}) {
        cell.setExpertGroup(groupWith(c.members, c.diseases), 310);
        EXPECT_EQ(cell.headImages().size(), c.photos);
        EXPECT_EQ(cell.diseaseLabels().size(), c.diseases);
        EXPECT_EQ(cell.groupNameLabel()->text(), QStringLiteral("高危妊娠专家团队"));
        const QRectF caption = cell.shanchangLabel()->frame();
        // Starting at the caption's bottom covers the group without diseases: the loop does not
        // run, and the introduction is then expected 3 below the caption.
        double lastBottom = caption.bottom();
        int lines = 0;
        double lineTop = -1;
        for (const auto& tag : cell.diseaseLabels()) {
            ASSERT_TRUE(tag);
            // Every tag stays inside the card less 60, or starts a line.
            EXPECT_TRUE(tag->frame().right() <= cell.backView()->frame().width() - 60 ||
                        tag->frame().left() == caption.right());
            // A tag with a new top has wrapped. It must stand 21 below the line before and begin
            // again at the caption's right edge: after a first line at 40, the next ones would be
            // at 61 and 82. The first tag has no line before it and skips the spacing check.
            if (tag->frame().top() != lineTop) {
                if (lineTop >= 0) { EXPECT_DOUBLE_EQ(tag->frame().top(), lineTop + 21); }
                lineTop = tag->frame().top();
                ++lines;
                EXPECT_DOUBLE_EQ(tag->frame().left(), caption.right());
            }
            lastBottom = tag->frame().bottom();
        }
        if (c.diseases > 6) { EXPECT_GT(lines, 1); }
        EXPECT_DOUBLE_EQ(cell.groupIntroductionLabel()->frame().top(), lastBottom + 3);
        EXPECT_DOUBLE_EQ(cell.contentHeight(), cell.backView()->frame().bottom() + 5);
    }
    // A group with fewer tags after one with many keeps none of the first's.
    cell.setExpertGroup(groupWith(5, 12), 310);
    cell.setExpertGroup(groupWith(0, 1), 310);
    // A label dropped with deleteLater stays a child of its view until an event loop handles the
    // deletion, and this test runs no loop. Sending the deferred deletions by hand, for any
    // receiver, clears such labels before they are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int tagsShown = 0;
    // The count goes over the view's real children and not over diseaseLabels(), because a label
    // the cell no longer lists could still be on the card.
    for (auto* label : cell.backView()->findChildren<kit::Label*>())
        if (label->text() == QStringLiteral("妊娠期糖尿病")) ++tagsShown;
    EXPECT_EQ(tagsShown, 1);
}

TEST(DoctorPageTexts, WeekdaysAndTheSameDayIntroduction) {
    // Sunday, Monday and Saturday cover both ends of the week, where a mapping that starts on the
    // wrong day shows up. A date written in another form gives an empty text.
    EXPECT_EQ(DoctorInfoViewControllerBase::weekFromDateString(QStringLiteral("2015-03-01")), QStringLiteral("星期日"));
    EXPECT_EQ(DoctorInfoViewControllerBase::weekFromDateString(QStringLiteral("2015-03-02")), QStringLiteral("星期一"));
    EXPECT_EQ(DoctorInfoViewControllerBase::weekFromDateString(QStringLiteral("2015-03-07")), QStringLiteral("星期六"));
    EXPECT_EQ(DoctorInfoViewControllerBase::weekFromDateString(QStringLiteral("03/01/2015")), QString());

    const QString wrap = QStringLiteral("<div style='font-size:14.000000px;color:#888888;'>%1</div>");
    struct Case {
        QString introduction;
        QString inside;
    };
    // The expected texts fix the order of the steps: tags are cut, the rest is escaped, and then
    // blanks and line breaks are replaced; escaping last would spoil the entities just added. In
    // the script row the cut runs from the first opening bracket to the first closing one, which
    // leaves ipt, a bracket and alert(1), and that bracket is escaped. Nothing left gives 暂无.
    const QList<Case> cases = {
        {QStringLiteral("从事 产科\n工作"), QStringLiteral("从事&nbsp;产科<br>工作")},
        {QStringLiteral("<p>擅长</p>\r\n<b>产前</b>\t诊断"), QStringLiteral("擅长<br>产前&nbsp;&nbsp;&nbsp;&nbsp;诊断")},
        {QStringLiteral("<p></p>"), QStringLiteral("暂无")},
        {QString(), QStringLiteral("暂无")},
        // What is left after the tags is text, never markup or script.
        {QStringLiteral("<scr<script>ipt>alert(1)</script>"), QStringLiteral("ipt&gt;alert(1)")},
        {QStringLiteral("a &lt; b & \"c\" 1<2"), QStringLiteral("a&nbsp;&amp;lt;&nbsp;b&nbsp;&amp;&nbsp;&quot;c&quot;&nbsp;1&lt;2")},
        {QStringLiteral("<img src=x onerror=alert(1)>图"), QStringLiteral("图")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoctorInfoViewControllerBase::introductionHtml(c.introduction), wrap.arg(c.inside))
            << c.introduction.toStdString();
}

TEST(GroupHomePage, AddressKeepsTheTargetInsideAndAddsTheValuesEncoded) {
    struct Case {
        QString teamUrl;
        QString expected;   // before the added values; empty: no page
    };
    // What stands before the first "to=" is kept and what follows the last one is encoded, so in
    // the third row A&b= drops out and C remains. In the second row the ampersand belongs to the
    // target and is encoded with it; left raw, y would become a parameter of the outer page.
    // Without "to=" there is no address.
    const QList<Case> cases = {
        {QStringLiteral("https://h/p.html?g=1&to=/t.html"), QStringLiteral("https://h/p.html?g=1&to=%2Ft.html")},
        {QStringLiteral("https://h/p?to=/a?x=1&y=2"), QStringLiteral("https://h/p?to=%2Fa%3Fx%3D1%26y%3D2")},
        {QStringLiteral("https://h/p?to=A&b=to=C"), QStringLiteral("https://h/p?to=C")},
        {QStringLiteral("https://h/p?g=1"), QString()},
    };
    for (const Case& c : cases) {
        // The token holds a plus, a slash and an equals sign, which can change their meaning in a
        // query when sent raw; the expected ending has them as %2B, %2F and %3D.
        const QString address = GroupHomePageViewController::pageAddress(c.teamUrl, QStringLiteral("1001"),
                                                                          QStringLiteral("u_app"), QStringLiteral("t+k/="));
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(address.isEmpty());
            continue;
        }
        EXPECT_EQ(address, c.expected + QStringLiteral("&hospitalId=1001&appid=u_app&token=t%2Bk%2F%3D&needLogin=false"));
    }
    // A missing hospital id is sent empty.
    EXPECT_TRUE(GroupHomePageViewController::pageAddress(QStringLiteral("https://h/p?to=x"), QString(), QStringLiteral("a"),
                                                         QStringLiteral("t"))
                    .contains(QStringLiteral("&hospitalId=&appid=a")));
}

} // namespace

TEST(DoctorProfileCell, ShowsTheHeadersPartsOnAClearCell) {
    DoctorProfileCell cell(QStringLiteral("profileCell"));
    cell.setFrame(QRectF(0, 0, 320, 90));
    cell.layoutSubviews();
    ASSERT_TRUE(cell.header());
    ASSERT_TRUE(cell.lblName());
    ASSERT_TRUE(cell.lblAcademic());
    ASSERT_TRUE(cell.lblDepartment());
    EXPECT_EQ(cell.header()->frame().size(), QSizeF(60, 60));
    EXPECT_EQ(cell.backgroundColor().alpha(), 0);
    // An empty address shows the placeholder.
    cell.setImageWithURL(QString(), kit::Image::named(QStringLiteral("expert_small.png")));
    EXPECT_FALSE(cell.header()->image().isNull());
    cell.lblName()->setText(QStringLiteral("朱安宁"));
    // The cell and its profile view must hand out the same label: a text set through one is read
    // back through the other.
    EXPECT_EQ(cell.profileView()->lblName()->text(), QStringLiteral("朱安宁"));
}
