// One row of the weekly timetable: expert names or clinic marks by group,
// and the row's height.

#include "doctors/MenzhenCell.h"
#include "doctors/WeekData.h"

#include "kit/foundation/Json.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The text must parse, because the result is dereferenced at once. A key missing from it reaches
// the record as a key missing from the map, which is how the cases without a week or a usable list
// are made.
WeekDataPtr week(const char* json) {
    return net::makeModel<WeekData>(kit::json::parse(QByteArray(json))->toMap());
}

// Frame and group are set before the data, because the tests read texts, hidden flags and height
// straight after setData with no further layout call. The 40 given here is the height that a row
// with short content must keep.
std::unique_ptr<MenzhenCell> cellFor(const QString& group, const char* json) {
    auto cell = std::make_unique<MenzhenCell>(MenzhenCell::identifier());
    cell->setFrame(QRectF(0, 0, 320, 40));
    cell->menzhenType = group;
    cell->setData(week(json));
    return cell;
}

// The group text picks the mode: this value makes the cell list names, while the other one, like
// an empty group, makes it show marks.
const QString kExperts = QStringLiteral("专家门诊");
const QString kSpecialists = QStringLiteral("专科门诊");

TEST(MenzhenCell, ExpertModeNamesTheExpertsOfEachHalfDay) {
    struct Case {
        const char* json;
        const char* day;
        const char* morning;     // nullptr: the column is hidden
        const char* afternoon;
    };
    // Half-day type 1 fills label2 and type 2 fills label3; type 3 fills neither, so its name
    // appears nowhere. A half-day with an empty list still shows its column, with empty text,
    // which differs from the hidden column of an absent half-day. Week 7 gives 周日, while 9 or no
    // week gives an empty day.
    const QList<Case> cases = {
        {R"({"week": 1, "timeDatas": [{"timeType": 1, "datas": [{"expertName": "宋菲"}, {"expertName": "朱安宁"}, {"expertName": "林清"}]}]})",
         "周一", "宋菲, 朱安宁, 林清", nullptr},
        {R"({"week": 7, "timeDatas": [{"timeType": 2, "datas": []}, {"timeType": 3, "datas": [{"expertName": "谢昊"}]}]})",
         "周日", nullptr, ""},
        // A later entry of the same half-day replaces the earlier one.
        {R"({"week": 3, "timeDatas": [{"timeType": 1, "datas": [{"expertName": "甲"}]}, {"timeType": 1, "datas": [{"expertName": "乙"}]}]})",
         "周三", "乙", nullptr},
        {R"({"week": 9, "timeDatas": [{"timeType": 2, "datas": [{"expertName": "丙"}]}]})", "", nullptr, "丙"},
        {R"({"timeDatas": "none"})", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto cell = cellFor(kExperts, c.json);
        EXPECT_EQ(cell->label1()->text(), QString::fromUtf8(c.day));
        EXPECT_EQ(!cell->label2()->isHidden(), c.morning != nullptr);
        EXPECT_EQ(!cell->label3()->isHidden(), c.afternoon != nullptr);
        // Text is compared only for a shown column; what a hidden label holds is left open.
        if (c.morning) { EXPECT_EQ(cell->label2()->text(), QString::fromUtf8(c.morning)); }
        if (c.afternoon) { EXPECT_EQ(cell->label3()->text(), QString::fromUtf8(c.afternoon)); }
        EXPECT_TRUE(cell->img1()->isHidden());
        EXPECT_TRUE(cell->img2()->isHidden());
    }
}

TEST(MenzhenCell, AnExpertRowGrowsWithItsLongestText) {
    auto shortRow = cellFor(kExperts, R"({"week": 1, "timeDatas": [{"timeType": 1, "datas": [{"expertName": "宋菲"}]}]})");
    EXPECT_DOUBLE_EQ(shortRow->cellHeight(), 40);
    // Twelve names of four characters with eleven two-character separators make 70 characters, too
    // many for the column at width 320 without growing the row.
    QByteArray many = R"({"week": 2, "timeDatas": [{"timeType": 2, "datas": [)";
    for (int i = 0; i < 12; ++i) many += (i ? "," : "") + QByteArray(R"({"expertName": "欧阳慕容"})");
    many += "]}]}";
    auto tallRow = cellFor(kExperts, many.constData());
    EXPECT_GT(tallRow->cellHeight(), 40);
    EXPECT_DOUBLE_EQ(tallRow->label3()->frame().height(), tallRow->cellHeight());
    // The static height function must agree with the laid-out cell when given the same texts and
    // the frame's width; the morning text is empty because this row has only an afternoon.
    EXPECT_DOUBLE_EQ(tallRow->cellHeight(),
                     MenzhenCell::expertRowHeight(QString(), tallRow->label3()->text(), 320));
}

TEST(MenzhenCell, OtherGroupsMarkTheHalfDaysWithAClinic) {
    struct Case {
        const char* json;
        bool morning;
        bool afternoon;
    };
    // Only a haveShift equal to 1 sets a mark: 0 and 2 do not, while the text "1" does because the
    // field is read as an integer. Type 5 belongs to neither half-day and is ignored.
    const QList<Case> cases = {
        {R"({"week": 1, "timeDatas": [{"timeType": 1, "haveShift": 1}, {"timeType": 2, "haveShift": 0}]})", true, false},
        {R"({"week": 2, "timeDatas": [{"timeType": 2, "haveShift": "1"}, {"timeType": 5, "haveShift": 1}]})", false, true},
        {R"({"week": 3, "timeDatas": [{"timeType": 1, "haveShift": 2}]})", false, false},
        {R"({"week": 4, "timeDatas": []})", false, false},
    };
    // An empty group must behave like a named group other than the expert one, so marks are the
    // default mode.
    for (const QString& group : {kSpecialists, QString()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.json);
            auto cell = cellFor(group, c.json);
            EXPECT_EQ(!cell->img1()->isHidden(), c.morning);
            EXPECT_EQ(!cell->img2()->isHidden(), c.afternoon);
            EXPECT_TRUE(cell->label2()->isHidden());
            EXPECT_TRUE(cell->label3()->isHidden());
            EXPECT_DOUBLE_EQ(cell->cellHeight(), 40);
        }
    }
}

} // namespace
