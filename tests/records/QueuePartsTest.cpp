// The parts of the card-number queue pages: the queue record as a reply
// builds it, the "updated ago" text, the record view's weak label
// references and the drop-down list's row.

#include "records/QueuePages.h"
#include "records/VisitRecords.h"

#include "kit/foundation/Json.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>

using namespace records;

namespace {

// Checks the queue pages' parts one at a time, without a server: the record built from JSON, the
// elapsed-time text, and two small views. This helper supplies the record's input; text that does
// not parse, or is no JSON object, becomes an empty map rather than an error. A slip in a test's
// JSON therefore shows up as unset fields.
QVariantMap queueJson(const char* text) { return kit::json::parse(QByteArray(text)).value_or(QVariant()).toMap(); }

} // namespace

TEST(WaitingInfo, KeepsValuesAsTheReplyGivesThemAndLeavesAbsentOrNullKeysUnset) {
    const auto info = net::makeModel<WaitingInfo>(queueJson(R"({"mySeq":18,"name":"张三","currentSeq":"14",
        "state":null,"waitingNum":3,"waitingRoomAddress":"门诊楼3楼","deptName":"心血管内科",
        "doctorName":"陈立","visitedNum":7})"));
    // Stops here on a null record, since the checks below dereference it.
    ASSERT_TRUE(info);
    // The reply writes 18 without quotes and "14" with them, so the two sequence numbers keep
    // different types; shown() gives text for either.
    EXPECT_EQ(info->mySeq.typeId(), QMetaType::LongLong) << "a number stays a number";
    EXPECT_EQ(shown(info->mySeq), QStringLiteral("18"));
    EXPECT_EQ(info->currentSeq.typeId(), QMetaType::QString);
    EXPECT_EQ(shown(info->name), QStringLiteral("张三"));
    EXPECT_EQ(shown(info->visitedNum), QStringLiteral("7"));
    EXPECT_EQ(shown(info->doctorName), QStringLiteral("陈立"));
    EXPECT_FALSE(info->state.isValid()) << "null";
    EXPECT_FALSE(info->predictTime.isValid()) << "absent";
}

TEST(WaitingInfoViewController, TheUpdatedAgoTextNamesOnlyTheUnitsThatAreNotZero) {
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-01T08:00:00Z"), Qt::ISODate);
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "之前更新"},
        {45, "45秒之前更新"},
        {60, "1分钟之前更新"},
        {3600 + 5, "1小时5秒之前更新"},
        {86399, "23小时59分钟59秒之前更新"},
        {86400, "1天之前更新"},
        {2 * 86400 + 3 * 3600 + 4 * 60 + 5, "2天3小时4分钟5秒之前更新"},
        {-30, "之前更新"},   // an end before the start is no time, never "-30秒"
    };
    // Zero units are left out even between others: 3605 seconds is 1 hour and 5 seconds, with no
    // minutes named. 86399 is the last second before the text changes to days.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(WaitingInfoViewController::getLeftTimeWithStartDate(start, start.addSecs(c.seconds)),
                  QString::fromUtf8(c.text));
    }
}

TEST(WaitingInfoView, HoldsItsLabelsWithoutOwningThem) {
    WaitingInfoView view(QRectF(0, 0, 300, 160));
    auto* name = new kit::Label(&view);
    auto* room = new kit::Label(&view);
    view.setNameLabel(name);
    view.setWaitingRoomAddressLabel(room);
    EXPECT_EQ(view.nameLabel(), name);
    EXPECT_EQ(view.waitingRoomAddressLabel(), room);
    EXPECT_EQ(view.deptNameLabel(), nullptr);
    // Deleting the label directly stands for its removal elsewhere: the view must then return
    // null, not a dangling pointer, and keep its other label.
    delete name;
    EXPECT_EQ(view.nameLabel(), nullptr) << "a label gone is no longer referred to";
    EXPECT_EQ(view.waitingRoomAddressLabel(), room);
}

TEST(DropListCell, ShowsItsTextInsetOnBothSidesInTheCellsFont) {
    DropListCell cell(QStringLiteral("DropListCell"));
    // The font is set before the name label exists, so the check below shows that the new label
    // takes it from the cell's text label.
    cell.textLabel()->setFont(kit::systemFont(15));
    cell.setFrame(QRectF(0, 0, 270, 40));
    EXPECT_EQ(cell.nameLabel(), nullptr) << "made on first use";
    cell.setNameLabelText(QStringLiteral("22"), 10);
    kit::Label* label = cell.nameLabel();
    ASSERT_NE(label, nullptr);
    // The inset of 10 is taken off both sides: 270 - 2 × 10 leaves 250.
    EXPECT_EQ(label->frame(), QRectF(10, 0, 250, 40));
    EXPECT_EQ(label->font().pixelSize(), 15);
    EXPECT_EQ(label->text(), QStringLiteral("22"));
    // Every call sets the text; the label stays the one made first.
    cell.setNameLabelText(QStringLiteral("333"), 10);
    EXPECT_EQ(cell.nameLabel(), label);
    EXPECT_EQ(label->text(), QStringLiteral("333"));
}
