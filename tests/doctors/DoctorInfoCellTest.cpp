// The doctor row: what it shows for a doctor, and the slot mark's looks.

#include "models/Doctor.h"
#include "doctors/DoctorInfoCell.h"

#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The text must be valid JSON with an object at its top, because the parse result is dereferenced
// without a check.
doctors::DoctorPtr doctorFrom(const char* json) {
    return net::makeModel<doctors::Doctor>(kit::json::parse(QByteArray(json))->toMap());
}

// The frame is set by hand since no table lays the row out here. Its width of 310 matters to the
// tests that compare positions: the slot mark, for one, is expected to end at 310 - 4 = 306.
std::unique_ptr<DoctorInfoCell> makeCell() {
    auto cell = std::make_unique<DoctorInfoCell>(kit::TableViewCell::Style::Default, QStringLiteral("doctor"));
    cell->setFrame(QRectF(0, 0, 310, DoctorInfoCell::rowHeight()));
    return cell;
}

TEST(DoctorInfoCell, ShowsTheDoctorsTextsAndLeavesMissingOnesEmpty) {
    struct Case {
        const char* json;
        const char* name;
        const char* titles;
        const char* place;
        bool speciality;
        const char* specialityText;
    };
    // Two fields share a label with one space between them, and that space stays when a field is
    // missing: no titles give " ", and the number 3 alone gives " 3". An empty "feature" still
    // counts as present, so its labels show with only the leading padding, while a null or absent
    // one hides them. A shown row followed by a hidden one also proves that old text is cleared.
    const QList<Case> cases = {
        {R"({"doctorName": "宋菲", "doctorAcademicTitle": "教授", "doctorTechnicalTitle": "主任医师",
             "hospitalName": "湖滨院区", "departmentName": "产科", "feature": "高危妊娠"})",
         "宋菲", "教授 主任医师", "湖滨院区 产科", true, "           高危妊娠"},
        {R"({"doctorName": "朱安宁"})", "朱安宁", " ", " ", false, ""},
        {R"({"doctorName": "莫婷", "feature": ""})", "莫婷", " ", " ", true, "           "},
        {R"({"doctorName": "陆涛", "doctorTechnicalTitle": 3, "feature": null})", "陆涛", " 3", " ", false, ""},
    };
    auto cell = makeCell();
    // One row shows each doctor in turn, as a reused row does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        cell->setDoctorInfo(doctorFrom(c.json));
        cell->layoutSubviews();
        EXPECT_EQ(cell->lblName()->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(cell->lblAcademic()->text(), QString::fromUtf8(c.titles));
        EXPECT_EQ(cell->lblDepartment()->text(), QString::fromUtf8(c.place));
        EXPECT_EQ(!cell->lblAdeptTitle()->isHidden(), c.speciality);
        EXPECT_EQ(!cell->lblAdeptContent()->isHidden(), c.speciality);
        EXPECT_EQ(cell->lblAdeptContent()->text(), QString::fromUtf8(c.specialityText));
    }
}

TEST(DoctorInfoCell, SomethingOtherThanADoctorLeavesTheRowAsItWas) {
    auto cell = makeCell();
    cell->setDoctorInfo(doctorFrom(R"({"doctorName": "宋菲"})"));
    // A plain string, an invalid variant and a null doctor pointer are ignored in turn. The first
    // doctor must survive all three, both in the label and in doctor().
    cell->setDoctorInfo(QVariant(QStringLiteral("宋菲")));
    cell->setDoctorInfo(QVariant());
    cell->setDoctorInfo(doctors::DoctorPtr());
    EXPECT_EQ(cell->lblName()->text(), QStringLiteral("宋菲"));
    ASSERT_TRUE(cell->doctor());
}

TEST(DoctorInfoCell, ALongNameShrinksIntoItsWidth) {
    auto cell = makeCell();
    cell->setDoctorInfo(doctorFrom(R"({"doctorName": "欧阳慕容上官司马诸葛长孙宇文"})"));
    cell->layoutSubviews();
    EXPECT_LE(cell->lblName()->frame().width(), 150);
    EXPECT_TRUE(cell->lblName()->adjustsFontSizeToFitWidth());
    // The titles follow the name.
    EXPECT_GE(cell->lblAcademic()->frame().left(), cell->lblName()->frame().right());
}

TEST(DoctorInfoCell, SlotMarkReadsSlotsOrOnSiteBooking) {
    struct Case {
        bool onSite;
        bool slotsLeft;
        const char* title;
    };
    // On-site booking decides the title whatever the slots say, so both of its cases read the
    // same.
    const QList<Case> cases = {
        {false, true, "有号源"},
        {false, false, "无号源"},
        {true, true, "现场预约"},
        {true, false, "现场预约"},
    };
    auto cell = makeCell();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        cell->setXianchangyuyue(c.onSite);
        cell->setDoctorInfo(doctorFrom(R"({"doctorName": "宋菲"})"));
        cell->setOverplus(c.slotsLeft);
        cell->setOverplusHidden(false);
        kit::Button* mark = cell->overplusMark();
        EXPECT_EQ(mark->currentTitle(), QString::fromUtf8(c.title));
        // The mark is enabled when no slots are left, the reverse of what its title may suggest.
        EXPECT_EQ(mark->isEnabled(), !c.slotsLeft);
        const double image = mark->currentBackgroundImage().size().width();
        // On-site booking makes the mark 20 wider than its background image. The extra width must
        // grow to the left, as the right edge stays 4 short of the row's.
        EXPECT_DOUBLE_EQ(mark->frame().width(), c.onSite ? image + 20 : image);
        EXPECT_DOUBLE_EQ(mark->frame().right(), cell->frame().width() - 4);
    }
    cell->setOverplusHidden(true);
    EXPECT_TRUE(cell->overplusMark()->isHidden());
}

TEST(DoctorInfoCell, RemainingCountIsCappedAtSix) {
    struct Case {
        QVariant count;
        const char* title;
        bool enabled;
    };
    // Counts are clamped at both ends: 9 reads as 6 and -2 as 0. A number sent as text counts too,
    // and the mark is enabled only from 0 downwards.
    const QList<Case> cases = {
        {9, "剩余6", false},
        {6, "剩余6", false},
        {1, "剩余1", false},
        {QStringLiteral("4"), "剩余4", false},
        {0, "剩余0", true},
        {-2, "剩余0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each count gets a new row, so a title left by the case before can't satisfy the check.
        auto cell = makeCell();
        cell->setOverplusNum(c.count);
        // Reaching the mark again re-applies the slot titles, so it is read
        // as it stands.
        kit::Button* mark = cell->currentOverplusMark();
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->isEnabled(), c.enabled);
        EXPECT_EQ(mark->currentTitle(), QString::fromUtf8(c.title));
    }
}

TEST(DoctorInfoCell, ExpertTeamBadgeNeedsANameOfTwoCharacters) {
    auto cell = makeCell();
    cell->setDoctorInfo(doctorFrom(R"({"doctorName": "宋菲", "feature": "高危妊娠"})"));
    const QList<std::pair<QString, bool>> cases = {
        {QStringLiteral("高危妊娠专家团队"), true}, {QStringLiteral("专家"), true},
        {QStringLiteral("无"), false}, {QString(), false}};
    // The names without a badge come last on the same row, so the badge has to go again and the
    // speciality has to move back from 60 to 5.
    for (const auto& [name, badge] : cases) {
        SCOPED_TRACE(name.toStdString());
        cell->setTeamName(name);
        EXPECT_EQ(cell->hasTeamBadge(), badge);
        // The speciality moves aside for the badge.
        EXPECT_DOUBLE_EQ(cell->lblAdeptContent()->frame().left(), badge ? 60.0 : 5.0);
    }
}

} // namespace
