// The report records as the replies build them, and the list's order.

#include "records/ReportListViewController.h"
#include "records/ReportRecords.h"

#include "kit/foundation/Json.h"

#include <gtest/gtest.h>

using namespace records;

namespace {

// Builds report records from JSON written in the tests and checks what they keep, skip or replace,
// then checks the list's order. Text that does not parse as an object becomes an empty map, so a
// typing slip in a test looks like a reply without keys. The order test makes entries from a name
// and a time alone and compares the names that come back.
QVariantMap json(const char* text) { return kit::json::parse(QByteArray(text)).value_or(QVariant()).toMap(); }

ReportListItemsPtr entry(const QString& name, const QString& time) {
    return net::makeModel<ReportListItems>({{QStringLiteral("reportName"), name}, {QStringLiteral("reportTime"), time}});
}

QStringList namesOf(const QList<ReportListItemsPtr>& entries) {
    QStringList out;
    for (const auto& e : entries) out.append(e->reportName);
    return out;
}

} // namespace

TEST(ReportRecords, ListEntriesKeepObjectsOnlyAndReadTheirNumbers) {
    const ReportListPtr list = ReportList::make(json(R"({"userName":"张三","pageNo":"1","recordCount":3,
        "items":[{"reportId":12,"reportName":"血常规","reportTime":"2026-03-01 08:00:00","reportType":"3"},
                 "not an object", null,
                 {"reportId":"CT7","reportName":"胸部CT","reportType":null,"markRead":1}]})"));
    EXPECT_EQ(list->userName, QStringLiteral("张三"));
    EXPECT_EQ(list->pageNo, 1);
    EXPECT_EQ(list->recordCount, 3);
    const QList<ReportListItemsPtr> entries = list->entries();
    // Of the four items the string and the null are dropped. The count must be right before the
    // indexes below are used.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->reportId.typeId(), QMetaType::LongLong);   // kept as received
    // The reply holds the string "3", read as a number; the null type of the other entry reads as
    // 0.
    EXPECT_EQ(entries[0]->reportType, 3);
    EXPECT_EQ(entries[1]->reportId.toString(), QStringLiteral("CT7"));
    EXPECT_EQ(entries[1]->reportType, 0);
    EXPECT_EQ(entries[1]->markRead, 1);

    // A missing list, a null and an object in place of the array all leave items unset, so
    // entries() is empty rather than failing.
    for (const char* reply : {R"({"code":"0"})", R"({"items":null})", R"({"items":{"a":1}})"}) {
        SCOPED_TRACE(reply);
        const ReportListPtr empty = ReportList::make(json(reply));
        EXPECT_FALSE(empty->items.isValid());
        EXPECT_TRUE(empty->entries().isEmpty());
    }
}

TEST(ReportRecords, PicturesComeFromTheCheckUpItemWhenItHoldsOne) {
    struct Case {
        const char* reply;
        const char* path;
        const char* name;
    };
    // An inner object replaces the outer fields altogether: in the second case it has no path, and
    // the result is empty, not "outer". With null in its place the outer fields are used.
    const Case cases[] = {
        {R"({"fileItemPath":"outer","checkupReportPicItem":{"fileItemPath":"inner"}})", "inner", ""},
        {R"({"fileItemPath":"outer","checkupReportPicItem":{"reportName":"B超"}})", "", "B超"},
        {R"({"fileItemPath":"outer","checkupReportPicItem":null})", "outer", ""},
        {R"({"fileItemPath":"outer","reportName":"血常规","reportTime":"2026-03-01 08:00:00"})", "outer", "血常规"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto pic = net::makeModel<ReportPic>(json(c.reply));
        EXPECT_EQ(pic->fileItemPath, QString::fromUtf8(c.path));
        EXPECT_EQ(pic->reportName, QString::fromUtf8(c.name));
    }
    const auto pic = net::makeModel<ReportPic>(json(R"({"fileItemPath":"https://a/1.png,https://a/2.png,x"})"));
    EXPECT_EQ(pic->addresses(), (QStringList{QStringLiteral("https://a/1.png"), QStringLiteral("https://a/2.png"),
                                             QStringLiteral("x")}));
    // Without a path there are no addresses at all, rather than a list holding one empty string.
    EXPECT_TRUE(net::makeModel<ReportPic>(json("{}"))->addresses().isEmpty());
}

TEST(ReportRecords, TextReportsHoldGroupsOfResultRows) {
    const ReportPtr report = Report::make(json(R"({"userName":"张三","age":36,"pageNo":"2",
        "titles":[{"title":"血常规","columns":[{"name":"WBC","value":"11.2","extStr":"arrows_1"},7,{"name":"RBC"}]},
                  {"title":"空"}, "x"]})"));
    EXPECT_EQ(kit::stringValue(report->age), QStringLiteral("36"));
    EXPECT_EQ(report->pageNo, 2);
    const QList<ReportTextItemsPtr> groups = report->titles();
    // The string "x" is dropped, while the group without columns stays and keeps its place. Among
    // the first group's columns the number 7 is dropped in the same way.
    ASSERT_EQ(groups.size(), 2);
    const QList<ColumnPtr> columns = groups[0]->columnList();
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(kit::stringValue(columns[0]->extStr), QStringLiteral("arrows_1"));
    // A result row without a value is kept, with the value marked as not present.
    EXPECT_FALSE(net::isPresent(columns[1]->value));
    EXPECT_FALSE(groups[1]->columns.isValid());
    EXPECT_TRUE(Report::make(json("{}"))->titles().isEmpty());

    const auto packet = net::makeModel<Packet>(json(R"({"userName":"王芳","rows":[{"reportId":1,"userName":"王芳",
        "REPORT_PACKET_CARD_TYPE":"2"},3]})"));
    ASSERT_EQ(packet->cardList().size(), 1);
    // The row's keys differ from the field names: REPORT_PACKET_CARD_TYPE fills reportType, with
    // "2" read as 2, and userName fills reportUserName.
    EXPECT_EQ(packet->cardList()[0]->reportType, 2);
    EXPECT_EQ(kit::stringValue(packet->cardList()[0]->reportUserName), QStringLiteral("王芳"));
}

TEST(ReportRecords, KindsAndMarkers) {
    // An empty kind has the laboratory title, whereas an unknown kind has no title at all, so
    // callers have to tell the two apart.
    EXPECT_EQ(ReportSubType::titleFor(QString()), QStringLiteral("检验报告"));
    EXPECT_EQ(ReportSubType::titleFor(QStringLiteral("report_b")), QStringLiteral("B超报告"));
    EXPECT_FALSE(ReportSubType::titleFor(QStringLiteral("report_x")).has_value());
    // Checked first because the next line dereferences the result; an unknown key gives null.
    ASSERT_NE(ReportResultMarker::find(QStringLiteral("key_0")), nullptr);
    EXPECT_EQ(ReportResultMarker::find(QStringLiteral("key_0"))->legend, QStringLiteral("阴性"));
    EXPECT_EQ(ReportResultMarker::find(QStringLiteral("arrows_2")), nullptr);
}

TEST(ReportRecords, TheListRunsFromTheLatestReportToTheEarliest) {
    struct Case {
        const char* what;
        QList<ReportListItemsPtr> entries;
        QStringList expected;
    };
    // The expected orders fix how ties and unreadable times end up, not just that newer comes
    // first. For x, y, z with z the latest, exchanging x with z gives z, y, x, while a stable sort
    // would give z, x, y and fail. Likewise "bad" changes places with "new" and then with "old",
    // which puts it behind "short".
    const QList<Case> cases = {
        {"three dates",
         {entry("1 March", "2026-03-01 09:00:00"), entry("2 May", "2026-05-02 09:00:00"),
          entry("10 April", "2026-04-10 09:00:00")},
         {"2 May", "10 April", "1 March"}},
        {"one entry", {entry("only", "garbage")}, {"only"}},
        {"times to the second", {entry("a", "2026-05-02 09:00:00"), entry("b", "2026-05-02 09:00:01")}, {"b", "a"}},
        // Times that do not read go last, in the order the exchanges leave them.
        {"unreadable times",
         {entry("bad", "yesterday"), entry("new", "2026-05-02 09:00:00"), entry("short", "2026-05"),
          entry("old", "2026-01-02 09:00:00")},
         {"new", "old", "short", "bad"}},
        // Equal times are not exchanged with each other directly, but the
        // exchange with a later entry moves them.
        {"equal times",
         {entry("x", "2026-03-01 09:00:00"), entry("y", "2026-03-01 09:00:00"), entry("z", "2026-04-01 09:00:00")},
         {"z", "y", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(namesOf(ReportListViewController::orderedNewestFirst(c.entries)), c.expected);
    }
}
