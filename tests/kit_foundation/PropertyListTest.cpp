#include "kit/foundation/AtomicFile.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/Value.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// Written as an editor would write it, with each kind a page list uses.
const char* kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
	<dict>
		<key>PAGEID</key>
		<string>S10000</string>
		<key>TYPE</key>
		<integer>2</integer>
		<key>NEG</key>
		<integer>-7</integer>
		<key>HIDESBOTTOMBAR</key>
		<true/>
		<key>TITLE</key>
		<string>首页 &amp; more</string>
		<key>RATIO</key>
		<real>0.75</real>
		<key>ICON</key>
		<data>AAH/</data>
		<key>WHEN</key>
		<date>2015-03-07T08:00:00Z</date>
		<key>TABS</key>
		<array><string>a</string><false/></array>
	</dict>
	<string>not a dictionary</string>
</array>
</plist>
)";

void checkSample(const QVariant& v) {
    const QVariantList list = v.toList();
    ASSERT_EQ(list.size(), 2);
    const QVariantMap page = list[0].toMap();
    EXPECT_EQ(page.value("PAGEID").toString(), "S10000");
    EXPECT_EQ(page.value("TYPE").typeId(), QMetaType::LongLong);
    EXPECT_EQ(page.value("TYPE").toLongLong(), 2);
    EXPECT_EQ(page.value("NEG").toLongLong(), -7);
    EXPECT_EQ(page.value("HIDESBOTTOMBAR").typeId(), QMetaType::Bool);
    EXPECT_TRUE(page.value("HIDESBOTTOMBAR").toBool());
    EXPECT_EQ(page.value("TITLE").toString(), "首页 & more");
    EXPECT_EQ(page.value("RATIO").typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(page.value("RATIO").toDouble(), 0.75);
    EXPECT_EQ(page.value("ICON").toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(page.value("WHEN").toDateTime(), QDateTime(QDate(2015, 3, 7), QTime(8, 0), QTimeZone::utc()));
    EXPECT_EQ(page.value("TABS").toList(), (QVariantList{"a", false}));
    EXPECT_EQ(list[1].toString(), "not a dictionary");
}

} // namespace

TEST(PropertyList, XmlAndBinaryFormsReadTheSame) {
    auto fromXml = PropertyList::fromData(kXml);
    ASSERT_TRUE(fromXml);
    checkSample(*fromXml);

    const QByteArray binary = PropertyList::toData(*fromXml, PropertyList::Format::Binary);
    ASSERT_TRUE(binary.startsWith("bplist00"));
    const QString path = Bundle::dataDirectory() + "/Pages.plist";
    ASSERT_TRUE(AtomicFile::write(path, binary));
    auto fromBinary = PropertyList::fromFile(path);
    ASSERT_TRUE(fromBinary);
    checkSample(*fromBinary);

    auto withMark = PropertyList::fromData("\xEF\xBB\xBF" + QByteArray(kXml));
    ASSERT_TRUE(withMark);
    checkSample(*withMark);

    auto again = PropertyList::fromData(PropertyList::toData(*fromBinary, PropertyList::Format::Xml));
    ASSERT_TRUE(again);
    checkSample(*again);
}

TEST(PropertyList, BrokenOrMissingReadsAsNothing) {
    const QByteArray xml(kXml);
    const QByteArray binary = PropertyList::toData(*PropertyList::fromData(xml), PropertyList::Format::Binary);
    const QByteArray cases[] = {
        QByteArray(),
        "hello world, not a plist",
        "{\"json\": true}",
        xml.left(xml.size() / 2),
        binary.left(binary.size() - 5),
        "bplist00" + QByteArray(40, '\xff'),
    };
    for (const QByteArray& bytes : cases) EXPECT_FALSE(PropertyList::fromData(bytes)) << bytes.left(40).toStdString();
    EXPECT_FALSE(PropertyList::fromFile(Bundle::dataDirectory() + "/Missing.plist"));

    // Damaged files (a defaults file hit by a disk fault) never crash the reader.
    QRandomGenerator rng(99);
    for (const QByteArray& good : {xml, binary}) {
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = good;
            for (int f = 0, n = 1 + int(rng.bounded(4)); f < n; ++f)
                bytes[qsizetype(rng.bounded(int(bytes.size())))] = char(rng.bounded(256));
            auto v = PropertyList::fromData(bytes);
            if (v) {
                EXPECT_TRUE(v->isValid());
            }
        }
    }
    EXPECT_TRUE(PropertyList::toData(QVariantMap{{"k", kit::null()}}).isNull());
}
