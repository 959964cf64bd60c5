/*
 * Reads and writes property lists in their XML and binary forms and checks that both yield the
 * same values. One sample document goes through text, binary, file and back to text, with a single
 * helper checking what is read back. For input the writer would not produce, small helpers
 * assemble binary objects, append the offset table and trailer, or wrap raw XML in a plist
 * element. The remaining tests probe limits: nesting depth, shared and cyclic references, dates,
 * integer ranges and text. A refusal shows as an empty result when reading and as a null byte
 * array when writing.
 */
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

// An ASSERT that fails in here leaves just this helper, and the calling test goes on. Types are
// checked beside values because QVariant's converting getters would also accept, say, a number
// stored as text.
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
    // The base64 text AAH/ stands for the three bytes 00 01 FF, so both a NUL and a byte above
    // 0x7F are covered.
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

    // The three bytes are the UTF-8 byte order mark, which some editors put first; the XML
    // declaration then no longer starts at byte 0.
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
    // Losing the last five bytes hits the binary form's 32-byte trailer, which locates everything
    // else. The final case has a right signature followed by 40 bytes of 0xFF, so its trailer
    // claims impossible counts and offsets.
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
            // Each round overwrites one to four bytes. Damage inside a string may still parse, so
            // a result is allowed, but it must hold a valid variant.
            for (int f = 0, n = 1 + int(rng.bounded(4)); f < n; ++f)
                bytes[qsizetype(rng.bounded(int(bytes.size())))] = char(rng.bounded(256));
            auto v = PropertyList::fromData(bytes);
            if (v) {
                EXPECT_TRUE(v->isValid());
            }
        }
    }
    // Property lists have no null kind here, so the writer refuses the map as a whole.
    EXPECT_TRUE(PropertyList::toData(QVariantMap{{"k", kit::null()}}).isNull());
}

namespace {

// Fills from the last byte backwards with the low eight bits: bigEndian(258, 4) gives 00 00 01 02.
// Bits that don't fit in the given width are dropped.
QByteArray bigEndian(quint64 value, int bytes) {
    QByteArray out(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) out[i] = char(value & 0xFF);
    return out;
}

// An array object of the binary form holding the given object references.
QByteArray binaryArray(const QList<quint64>& refs, int refSize) {
    QByteArray out;
    // The low half of the marker holds counts up to 14, so two references start with 0xA2. The
    // value 15 means that an integer object with the count follows, here 0x13 with eight bytes.
    if (refs.size() < 15) {
        out += char(0xA0 | refs.size());
    } else {
        out += char(0xAF);
        out += char(0x13) + bigEndian(quint64(refs.size()), 8);
    }
    for (quint64 ref : refs) out += bigEndian(ref, refSize);
    return out;
}

// Lays out a binary property list from objects already encoded (references
// `refSize` bytes wide); object 0 is the top one.
QByteArray binaryList(const QList<QByteArray>& objects, int refSize) {
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray& object : objects) {
        // The offset has to be taken before the object is appended, so the first one is 8, just
        // past the signature.
        offsets << quint64(out.size());
        out += object;
    }
    const quint64 tableOffset = quint64(out.size());
    for (quint64 offset : offsets) out += bigEndian(offset, 8);
    // The 32-byte trailer: six zero bytes, the widths of offsets and references, then object
    // count, top object and table position. For a single object A1 00 the table starts at 10 and
    // the file has 10 + 8 + 32 = 50 bytes.
    out += QByteArray(6, '\0');
    out += char(8);
    out += char(refSize);
    out += bigEndian(quint64(objects.size()), 8) + bigEndian(0, 8) + bigEndian(tableOffset, 8);
    return out;
}

QByteArray xmlList(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

} // namespace

TEST(PropertyList, DeepNestingIsRefusedWithoutRecursingThroughIt) {
    constexpr int kLevels = 100000;
    QByteArray xml = xmlList(QByteArray("<array>").repeated(kLevels) + QByteArray("</array>").repeated(kLevels));
    EXPECT_FALSE(PropertyList::fromData(xml));

    QList<QByteArray> objects;
    // Object i holds just a reference to object i + 1, and the empty array added after the loop
    // ends the chain. Indexes reach 100000, past the 65535 that two bytes can hold, so references
    // are four bytes wide.
    for (int i = 0; i < kLevels; ++i) objects << binaryArray({quint64(i + 1)}, 4);
    objects << binaryArray({}, 4);
    EXPECT_FALSE(PropertyList::fromData(binaryList(objects, 4)));

    // Nesting a page list could plausibly use still reads, in both forms.
    constexpr int kFine = 200;
    xml = xmlList(QByteArray("<array>").repeated(kFine) + "<string>in</string>"
                  + QByteArray("</array>").repeated(kFine));
    auto fromXml = PropertyList::fromData(xml);
    ASSERT_TRUE(fromXml);
    auto fromBinary = PropertyList::fromData(PropertyList::toData(*fromXml, PropertyList::Format::Binary));
    ASSERT_TRUE(fromBinary);
    for (QVariant v : {*fromXml, *fromBinary}) {
        for (int i = 0; i < kFine; ++i) v = v.toList().value(0);
        EXPECT_EQ(v.toString(), "in");
    }
}

TEST(PropertyList, SharedObjectsInTheBinaryFormAreReadOnce) {
    // Each level refers twice to the next one: 2^40 paths to the leaf, in a
    // file of 41 objects.
    constexpr int kLevels = 40;
    QList<QByteArray> objects;
    // An array here is three bytes, A2 and the same index twice. A reader that expanded each path
    // anew would face about 10^12 leaf visits, so finishing depends on keeping an object's decoded
    // value for its second use.
    for (int i = 0; i < kLevels; ++i) objects << binaryArray({quint64(i + 1), quint64(i + 1)}, 1);
    objects << QByteArray("\x54leaf");
    auto v = PropertyList::fromData(binaryList(objects, 1));
    ASSERT_TRUE(v);
    QVariant walk = *v;
    for (int i = 0; i < kLevels; ++i) {
        ASSERT_EQ(walk.toList().size(), 2);
        // Alternating between first and second element checks that both references lead on.
        walk = walk.toList().value(i % 2);
    }
    EXPECT_EQ(walk.toString(), "leaf");

    // An object that holds itself is broken, not endless.
    EXPECT_FALSE(PropertyList::fromData(binaryList({binaryArray({0}, 1)}, 1)));
    // Here object 0 holds object 1, which holds object 0 again, so looking for direct
    // self-reference alone would miss the loop.
    EXPECT_FALSE(PropertyList::fromData(binaryList({binaryArray({1}, 1), binaryArray({0}, 1)}, 1)));
}

TEST(PropertyList, DatesRoundTripExactlyAcrossTheFormatsRange) {
    // The binary form stores seconds from 2001-01-01 as a double, so earlier dates are negative:
    // 2000-12-31 23:59:59.999 is -0.001. Fractions before 2001 and before 1970 would expose
    // rounding toward zero, which shifts such dates by a millisecond or a second.
    const QDateTime dates[] = {
        utc(1, 1, 1),
        utc(1, 1, 1, 0, 0, 0, 1),
        utc(1582, 10, 15),
        utc(1900, 1, 1),
        utc(1901, 12, 13, 20, 45, 51),   // just before what 32-bit seconds from 2001 reach
        utc(1933, 1, 1, 12, 0, 0, 250),
        utc(1969, 12, 31, 23, 59, 59, 999),
        utc(2000, 12, 31, 23, 59, 59, 999),
        utc(2001, 1, 1),
        utc(2001, 1, 1, 0, 0, 0, 1),
        utc(2024, 2, 29, 23, 59, 59, 999),
        utc(2038, 1, 19, 3, 14, 8),
        utc(2069, 1, 1),
        utc(2200, 6, 30, 12, 30, 15, 5),
        utc(9999, 12, 31, 23, 59, 59, 999),
    };
    for (const QDateTime& when : dates) {
        // The binary form keeps the milliseconds; the text form holds whole
        // seconds and drops the fraction, never carrying it into the next
        // second (or day, or year).
        const QDateTime wholeSeconds = when.addMSecs(-when.time().msec());
        const std::pair<PropertyList::Format, QDateTime> forms[] = {
            {PropertyList::Format::Binary, when}, {PropertyList::Format::Xml, wholeSeconds}};
        for (const auto& [format, expected] : forms) {
            const QByteArray bytes = PropertyList::toData(QVariantMap{{"when", when}}, format);
            ASSERT_FALSE(bytes.isNull()) << when.toString(Qt::ISODateWithMs).toStdString();
            auto back = PropertyList::fromData(bytes);
            ASSERT_TRUE(back) << when.toString(Qt::ISODateWithMs).toStdString();
            EXPECT_EQ(back->toMap().value("when").toDateTime(), expected)
                << when.toString(Qt::ISODateWithMs).toStdString() << " came back as "
                << back->toMap().value("when").toDateTime().toString(Qt::ISODateWithMs).toStdString();
        }
    }
    // Text written with a fraction by hand still reads to the millisecond.
    EXPECT_EQ(PropertyList::fromData(xmlList("<date>1969-12-31T23:59:59.999Z</date>"))->toDateTime(),
              utc(1969, 12, 31, 23, 59, 59, 999));
    // Beyond four-digit years only the binary form can hold the date; the
    // text form refuses it rather than writing another one.
    const QDateTime far = utc(12345, 6, 7, 8, 9, 10, 11);
    EXPECT_TRUE(PropertyList::toData(QVariantList{far}, PropertyList::Format::Xml).isNull());
    EXPECT_EQ(PropertyList::fromData(PropertyList::toData(QVariantList{far}, PropertyList::Format::Binary))
                  ->toList().value(0).toDateTime(), far);
}

TEST(PropertyList, ReadsDatesAndIntegersWrittenByAnotherWriter) {
    // Written by an independent property-list library: dates at 0001-01-01,
    // 1900-01-01, 9999-12-31 23:59:59, 2024-02-29 23:59:59.999 and
    // 1969-12-31 23:59:59.999; then 2^64-1, -2^63 and 2^63.
    const QByteArray dates(
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xa5\x01\x02\x03\x04\x05\x33\xc2\x2d\x63\xc3\x7f\x00\x00\x00\x33\xc1\xe7"
        "\xbf\x48\xe0\x00\x00\x00\x33\x42\x4d\x62\xd2\x3c\x7f\x80\x00\x33\x41\xc5\xc8\xa8\xff\xff\xdf\x3b\x33\xc1"
        "\xcd\x27\xe4\x40\x00\x20\xc5\x08\x0e\x17\x20\x29\x32\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00"
        "\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x3b", 97);
    auto v = PropertyList::fromData(dates);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->toList(), (QVariantList{utc(1, 1, 1), utc(1900, 1, 1), utc(9999, 12, 31, 23, 59, 59),
                                         utc(2024, 2, 29, 23, 59, 59, 999), utc(1969, 12, 31, 23, 59, 59, 999)}));

    // The byte count is passed because the data is full of NULs, at which a plain C string would
    // end.
    const QByteArray integers(
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xa3\x01\x02\x03\x14\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\xff"
        "\xff\xff\xff\x13\x80\x00\x00\x00\x00\x00\x00\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x80\x00\x00\x00\x00"
        "\x00\x00\x00\x08\x0c\x1d\x26\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x37", 91);
    v = PropertyList::fromData(integers);
    ASSERT_TRUE(v);
    const QVariantList list = v->toList();
    ASSERT_EQ(list.size(), 3);
    // 2^64-1 doesn't fit the signed 64-bit type, so it comes back unsigned, while -2^63 stays
    // signed. Callers have to expect either type for an integer.
    EXPECT_EQ(list[0].typeId(), QMetaType::ULongLong);
    EXPECT_EQ(list[0].toULongLong(), std::numeric_limits<quint64>::max());
    EXPECT_EQ(list[1].typeId(), QMetaType::LongLong);
    EXPECT_EQ(list[1].toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(list[2].toULongLong(), quint64(1) << 63);

    // And they are written back as the same values.
    for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        auto again = PropertyList::fromData(PropertyList::toData(list, format));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->toList(), list);
    }
}

TEST(PropertyList, UnreadableValuesMakeTheWholeListUnreadable) {
    // Each entry is put in an array of its own below, so an empty result shows that one bad
    // element spoils the list and isn't just left out.
    const char* xmlValues[] = {
        "<integer>18446744073709551616</integer>",    // 2^64
        "<integer>-9223372036854775809</integer>",    // below -2^63
        "<integer>99999999999999999999999</integer>",
        "<integer>abc</integer>",
        "<integer>12abc</integer>",
        "<integer>1.5</integer>",
        "<integer></integer>",
        "<real>abc</real>",
        "<real></real>",
        "<date>not a date</date>",
        "<date>2015-13-01T00:00:00Z</date>",
        "<date>2015-02-30T00:00:00Z</date>",
        "<date>2015-02-03T25:00:00Z</date>",
        "<date>0000-01-01T00:00:00Z</date>",
        "<date></date>",
        "<data>!!!!</data>",
        "<data>QUJD*===</data>",
        "<string>a<b/></string>",
        "<dict><key>a</key></dict>",                  // a key without a value
        "<dict><string>a</string><true/></dict>",
        "<unknown/>",
    };
    for (const char* value : xmlValues)
        EXPECT_FALSE(PropertyList::fromData(xmlList(QByteArray("<array>") + value + "</array>"))) << value;

    // Marker 0x14 announces a 16-byte integer, written here as its high and low halves: 1 and 0
    // make 2^64, and all ones with 5 make 5 - 2^64. In the short data case 0x43 claims three bytes
    // where two are given; the third would come from the offset table behind it, so checking
    // against the file's end alone would not catch it.
    const QByteArray binaryValues[] = {
        QByteArray("\x14", 1) + bigEndian(1, 8) + bigEndian(0, 8),              // 2^64
        QByteArray("\x14", 1) + bigEndian(0x7FFFFFFFFFFFFFFFULL, 8) + bigEndian(5, 8),
        QByteArray("\x14", 1) + bigEndian(~0ULL, 8) + bigEndian(5, 8),           // below -2^63
        QByteArray("\x15", 1) + QByteArray(32, '\x01'),                          // 256 bits
        QByteArray("\x33", 1) + bigEndian(0x7FF8000000000000ULL, 8),             // date NaN
        QByteArray("\x33", 1) + bigEndian(0x7FF0000000000000ULL, 8),             // date +infinity
        QByteArray("\x33", 1) + bigEndian(0x4415AF1D78B58C40ULL, 8),             // date 1e20 s away
        QByteArray("\x43", 1) + "ab",                                            // data cut short
        QByteArray("\x4F\x13", 2) + bigEndian(1ULL << 40, 8) + "ab",             // data claiming 1 TiB
    };
    for (const QByteArray& value : binaryValues) {
        const QByteArray bytes = binaryList({binaryArray({1}, 1), value}, 1);
        EXPECT_FALSE(PropertyList::fromData(bytes)) << value.toHex().toStdString();
    }
    // An array claiming 2^40 members in a small file.
    QByteArray huge = QByteArray("\xAF\x13", 2) + bigEndian(1ULL << 40, 8) + QByteArray(4, '\x00');
    EXPECT_FALSE(PropertyList::fromData(binaryList({huge}, 1)));

    // The good neighbours of those values still read.
    auto good = PropertyList::fromData(xmlList(
        "<array><integer>-9223372036854775808</integer><integer> 42 </integer><real>-1.5e3</real>"
        "<date>2015-02-28T23:59:59Z</date><data>QUJD\n RA==</data></array>"));
    ASSERT_TRUE(good);
    // -2^63 is the lowest integer accepted, spaces around 42 are ignored, and QUJDRA== decodes to
    // ABCD despite the line break and space inside it.
    EXPECT_EQ(good->toList(), (QVariantList{std::numeric_limits<qint64>::min(), qint64(42), -1500.0,
                                            utc(2015, 2, 28, 23, 59, 59), QByteArray("ABCD")}));
}

TEST(PropertyList, TextsTheXmlFormCannotCarryAreRefusedThereAndKeptInBinary) {
    // U+D83D is the first half of a surrogate pair; without its second half it is no character and
    // has no valid UTF-8 form.
    const QChar lone(char16_t(0xD83D));
    struct Case { QString text; bool xml; };
    const Case cases[] = {
        {"line\r\nfeed\rand\ttab", true},   // a raw carriage return would read back as a line feed
        {"<&> ]]> \"'", true},
        {QString::fromUtf8("张三 😀"), true},
        {QString("bell\x07"), false},
        {QString("nul") + QChar(0), false},
        {QString("cut ") + lone, false},
        {QString("not a character ") + QChar(char16_t(0xFFFE)), false},
    };
    for (const Case& c : cases) {
        // The text serves as value and as key, so both writing paths are covered. QVariant
        // compares numbers by value, so the int 1 equals the 64-bit integer read back.
        const QVariantMap value{{"text", c.text}, {c.text, 1}};
        const QByteArray xml = PropertyList::toData(value, PropertyList::Format::Xml);
        EXPECT_EQ(xml.isNull(), !c.xml) << c.text.toStdString();
        if (c.xml) {
            EXPECT_EQ(PropertyList::fromData(xml)->toMap(), value) << c.text.toStdString();
        }
        auto binary = PropertyList::fromData(PropertyList::toData(value, PropertyList::Format::Binary));
        ASSERT_TRUE(binary) << c.text.toStdString();
        EXPECT_EQ(binary->toMap(), value) << c.text.toStdString();
    }
}
