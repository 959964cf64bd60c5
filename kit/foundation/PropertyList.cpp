/*
 * Reads and writes property lists in a binary and an XML form, with QVariant trees as the common
 * shape. fromData picks the reader by the first bytes and toData picks the writer by the requested
 * format. The binary reader follows object references from the top object down, while the binary
 * writer first lays the tree out as a flat list of nodes and then encodes them in that order. The
 * XML reader fills a stack of open containers, and the XML writer recurses. Both directions share
 * the depth limit and the date helpers, and a single bad value makes the whole call give nothing.
 */
#include "PropertyList.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTime>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Both forms are read and written here rather than through a library: a
// list's depth, its shared objects and its broken values are checked before
// anything is built from them, dates keep their full range and fraction, and
// integers keep their width.

namespace kit {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00 UTC.
constexpr qint64 kReferenceEpochMSecs = 978307200000;
// Deepest value read or written; the top value is at depth 0.
constexpr int kMaxDepth = 256;
// Dates further than this from the reference date are taken for broken:
// about 31 million years, well inside what QDateTime holds to the millisecond.
constexpr double kMaxDateSeconds = 1e15;

// ---- Values shared by both forms ---------------------------------------

std::optional<QDateTime> dateFromReferenceSeconds(double seconds) {
    // The range test has to come before llround, whose result is unspecified when it does not fit.
    // At the limit the product is 1e18, still inside qint64. Example: 1.5 seconds gives 1500 +
    // 978307200000 = 978307201500, half a second past 00:00:01 on 2001-01-01 UTC.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxDateSeconds) return std::nullopt;
    const qint64 msecs = qint64(std::llround(seconds * 1000.0)) + kReferenceEpochMSecs;
    QDateTime dt = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

// A bare date is taken as midnight UTC, so the same day is written whatever the machine's time
// zone.
std::optional<QDateTime> dateOf(const QVariant& value) {
    QDateTime dt = value.typeId() == QMetaType::QDate
                       ? QDateTime(value.toDate(), QTime(0, 0), QTimeZone::utc())
                       : value.toDateTime();
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

// The inverse of dateFromReferenceSeconds. The subtraction is done in integers, before the
// division brings in rounding: 978307201500 gives 1.5.
double referenceSecondsOf(const QDateTime& dt) {
    return double(dt.toMSecsSinceEpoch() - kReferenceEpochMSecs) / 1000.0;
}

bool isSignedInteger(int typeId) {
    switch (typeId) {
    case QMetaType::Int: case QMetaType::Long: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::Char: case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

bool isUnsignedInteger(int typeId) {
    switch (typeId) {
    case QMetaType::UInt: case QMetaType::ULong: case QMetaType::ULongLong: case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// An integer read back: qint64, or quint64 above qint64's range.
QVariant integerValue(quint64 magnitude, bool negative) {
    // Subtracting in unsigned arithmetic also covers the lowest qint64: a magnitude of 2^63 wraps
    // to itself and converts to -2^63, where negating a qint64 would overflow. A negative
    // magnitude must not exceed 2^63.
    if (negative) return QVariant(qint64(0 - magnitude));
    if (magnitude > quint64(std::numeric_limits<qint64>::max())) return QVariant(magnitude);
    return QVariant(qint64(magnitude));
}

// ---- Binary form: reading ----------------------------------------------

class BinaryReader {
public:
    // Only a pointer into the bytes is kept, so the array must outlive the reader.
    explicit BinaryReader(const QByteArray& bytes)
        : d(reinterpret_cast<const uchar*>(bytes.constData())), size(quint64(bytes.size())) {}

    std::optional<QVariant> run() {
        // The smallest list has an 8-byte header, one object byte and a 32-byte trailer. This test
        // also keeps the subtraction on the next line inside the buffer.
        if (size < 8 + 1 + 32 || std::memcmp(d, "bplist00", 8) != 0) return std::nullopt;
        const uchar* trailer = d + size - 32;
        offsetSize = trailer[6];
        refSize = trailer[7];
        const quint64 count = be(trailer + 8, 8);
        const quint64 top = be(trailer + 16, 8);
        tableOffset = be(trailer + 24, 8);
        if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return std::nullopt;
        // The table must start after the header and at least one object byte, and no later than
        // the trailer. The subtraction in the next test relies on this, as it would wrap
        // otherwise.
        if (tableOffset < 9 || tableOffset > size - 32) return std::nullopt;
        // Dividing the room instead of multiplying the count avoids overflow. With 100 bytes, a
        // table at 60 and 1-byte offsets, at most (100 - 32 - 60) / 1 = 8 objects are accepted.
        // The arrays sized below are thereby bounded by the input's length.
        if (count == 0 || count > (size - 32 - tableOffset) / offsetSize || top >= count) return std::nullopt;
        objectCount = count;
        states.assign(size_t(count), State::Unread);
        heights.assign(size_t(count), 0);
        values.assign(size_t(count), QVariant());
        return object(top, 0);
    }

private:
    enum class State : uchar { Unread, Reading, Read };

    const uchar* d;
    quint64 size;
    int offsetSize = 0;
    int refSize = 0;
    quint64 tableOffset = 0;
    quint64 objectCount = 0;
    // Objects may be shared: each is read once, and a revisit only checks
    // that the depth still holds.
    std::vector<State> states;
    // Levels found below each object: 0 for a scalar or an empty container, otherwise one more
    // than its tallest child.
    std::vector<int> heights;
    std::vector<QVariant> values;

    static quint64 be(const uchar* p, int bytes) {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
        return v;
    }

    // Whether `bytes` more bytes lie between `pos` and the offset table.
    bool fits(quint64 pos, quint64 bytes) const { return pos <= tableOffset && bytes <= tableOffset - pos; }

    std::optional<QVariant> object(quint64 index, int depth) {
        if (index >= objectCount || depth > kMaxDepth) return std::nullopt;
        const size_t i = size_t(index);
        if (states[i] == State::Reading) return std::nullopt;   // holds itself
        if (states[i] == State::Read) {
            // An object first read near the top may be shared from further down. With a height of
            // 7 it is accepted at depth 249 but not at 250, since its deepest part would lie at
            // 257.
            if (depth + heights[i] > kMaxDepth) return std::nullopt;
            return values[i];
        }
        // Set before the contents are read, so that a reference leading back here is noticed. A
        // failed object stays in this state, which does no harm because its failure ends the whole
        // read.
        states[i] = State::Reading;
        int height = 0;
        // The index was checked against objectCount, and run made sure that this many entries lie
        // before the trailer.
        auto v = readAt(be(d + tableOffset + index * quint64(offsetSize), offsetSize), depth, height);
        if (!v) return std::nullopt;
        states[i] = State::Read;
        heights[i] = height;
        values[i] = *v;
        return v;
    }

    // The count of an object: in the marker, or in the integer after it.
    bool count(quint64& pos, uchar info, quint64& out) const {
        // Values 0 to 14 are the count itself; 0x0F means that an integer object follows. The
        // bytes 5F 10 14 start a text of 20 bytes. `pos` is moved past the count, so the caller
        // finds the contents there.
        if (info != 0x0F) {
            out = info;
            return true;
        }
        if (!fits(pos, 1)) return false;
        const uchar marker = d[pos++];
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3) return false;
        const int bytes = 1 << (marker & 0x0F);
        if (!fits(pos, quint64(bytes))) return false;
        out = be(d + pos, bytes);
        pos += quint64(bytes);
        return true;
    }

    std::optional<QVariant> readAt(quint64 pos, int depth, int& height) {
        // Offsets into the 8-byte header are refused, as are those at or beyond the offset table.
        if (pos < 8 || !fits(pos, 1)) return std::nullopt;
        const uchar marker = d[pos++];
        const uchar info = marker & 0x0F;
        switch (marker >> 4) {
        case 0x0:
            if (info == 0x8) return QVariant(false);
            if (info == 0x9) return QVariant(true);
            return std::nullopt;   // null and fill bytes are no values here
        case 0x1: {
            if (info > 4) return std::nullopt;
            const int bytes = 1 << info;
            if (!fits(pos, quint64(bytes))) return std::nullopt;
            // Integers of 1, 2 and 4 bytes are unsigned, and those of 8 bytes are signed: 10 FF
            // reads as 255, while 13 followed by eight FF bytes reads as -1.
            if (bytes < 8) return QVariant(qint64(be(d + pos, bytes)));
            if (bytes == 8) return QVariant(qint64(be(d + pos, 8)));
            // 128 bits: only what 64 bits can hold reads.
            const quint64 high = be(d + pos, 8), low = be(d + pos + 8, 8);
            if (high == 0) return integerValue(low, false);
            // All ones above a low half whose top bit is set is a sign-extended negative number,
            // so the low half alone carries the value.
            if (high == ~quint64(0) && (low >> 63)) return QVariant(qint64(low));
            return std::nullopt;
        }
        case 0x2:
            if (info == 2 && fits(pos, 4)) {
                // be() builds the bits from the stored byte order, so the result does not depend
                // on the machine's own; memcpy then reinterprets them without breaking aliasing
                // rules.
                const quint32 bits = quint32(be(d + pos, 4));
                float f;
                std::memcpy(&f, &bits, 4);
                return QVariant(double(f));
            }
            if (info == 3 && fits(pos, 8)) return QVariant(realAt(pos));
            return std::nullopt;
        case 0x3: {
            if (info != 3 || !fits(pos, 8)) return std::nullopt;
            auto dt = dateFromReferenceSeconds(realAt(pos));
            if (!dt) return std::nullopt;
            return QVariant(*dt);
        }
        case 0x4: case 0x5: case 0x6: {
            quint64 n = 0;
            if (!count(pos, info, n)) return std::nullopt;
            const bool utf16 = (marker >> 4) == 0x6;
            // For UTF-16 the count is in code units. Doubling a huge count could wrap to a small
            // number and slip past fits().
            if (utf16 && n > std::numeric_limits<quint64>::max() / 2) return std::nullopt;
            const quint64 bytes = utf16 ? n * 2 : n;
            if (!fits(pos, bytes)) return std::nullopt;
            const char* p = reinterpret_cast<const char*>(d + pos);
            if ((marker >> 4) == 0x4) return QVariant(QByteArray(p, qsizetype(bytes)));
            if (!utf16) return QVariant(QString::fromUtf8(p, qsizetype(bytes)));
            // The text starts uninitialised, which is fine because the loop below writes each of
            // its n units.
            QString s(qsizetype(n), Qt::Uninitialized);
            char16_t* out = reinterpret_cast<char16_t*>(s.data());
            for (quint64 k = 0; k < n; ++k) out[k] = char16_t(be(d + pos + 2 * k, 2));
            return QVariant(s);
        }
        case 0xA: case 0xD: {
            quint64 n = 0;
            if (!count(pos, info, n)) return std::nullopt;
            const bool dict = (marker >> 4) == 0xD;
            const quint64 refs = dict ? n * 2 : n;
            // As in run, the room is divided so that nothing overflows. This also bounds the
            // reserve below: a few bytes cannot claim billions of items.
            if ((dict && n > std::numeric_limits<quint64>::max() / 2)
                || refs > (tableOffset - std::min(pos, tableOffset)) / quint64(refSize))
                return std::nullopt;
            auto ref = [&](quint64 k) { return be(d + pos + k * quint64(refSize), refSize); };
            if (!dict) {
                QVariantList list;
                list.reserve(qsizetype(n));
                for (quint64 k = 0; k < n; ++k) {
                    auto v = object(ref(k), depth + 1);
                    if (!v) return std::nullopt;
                    // Indexing heights by the reference is valid only after object() has
                    // succeeded, since that is where the reference is checked.
                    height = std::max(height, heights[size_t(ref(k))] + 1);
                    list.append(*v);
                }
                return QVariant(list);
            }
            QVariantMap map;
            for (quint64 k = 0; k < n; ++k) {
                auto key = object(ref(k), depth + 1);
                if (!key || key->typeId() != QMetaType::QString) return std::nullopt;
                // All keys come first and then all values: with three pairs, the key at reference
                // 1 belongs to the value at reference 4.
                auto v = object(ref(n + k), depth + 1);
                if (!v) return std::nullopt;
                // Keys are texts of height 0 and lie at the same depth as their values, so only
                // the values need counting.
                height = std::max(height, heights[size_t(ref(n + k))] + 1);
                // When a key is repeated, the later pair replaces the earlier one.
                map.insert(key->toString(), *v);
            }
            return QVariant(map);
        }
        default:
            return std::nullopt;   // identifiers, sets and unknown kinds
        }
    }

    double realAt(quint64 pos) const {
        const quint64 bits = be(d + pos, 8);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
};

// ---- Binary form: writing ----------------------------------------------

class BinaryWriter {
public:
    // Lays the value out as objects; false when it cannot be written.
    bool add(const QVariant& value, int depth) {
        // Each value takes its node before its children do, so the root is node 0 and a node's
        // index doubles as its object reference in the output.
        if (depth > kMaxDepth || !value.isValid()) return false;
        // An index is kept rather than a reference, because the recursive calls grow the vector
        // and may move its nodes.
        const size_t index = nodes.size();
        nodes.push_back(Node{value, {}});
        const int type = value.typeId();
        if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
            const QVariantList list = value.toList();
            std::vector<quint64> children;
            children.reserve(size_t(list.size()));
            for (const QVariant& item : list) {
                // The item's index is noted first: add() puts the item itself at this position and
                // its contents after it.
                children.push_back(nodes.size());
                if (!add(item, depth + 1)) return false;
            }
            nodes[index].children = std::move(children);
            return true;
        }
        if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash) {
            const QVariantMap map = value.toMap();
            std::vector<quint64> keys, children;
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                keys.push_back(nodes.size());
                nodes.push_back(Node{it.key(), {}});
                children.push_back(nodes.size());
                if (!add(it.value(), depth + 1)) return false;
            }
            // A map of a = 1 and b = 2 at node 0 gives keys 1 and 3 and values 2 and 4, stored as
            // 1, 3, 2, 4. This is the order in which BinaryReader looks them up.
            keys.insert(keys.end(), children.begin(), children.end());
            nodes[index].children = std::move(keys);
            return true;
        }
        // Testing the date here is what lets encode() use dateOf without checking its result
        // again.
        if (type == QMetaType::QDateTime || type == QMetaType::QDate) return dateOf(value).has_value();
        return type == QMetaType::Bool || isSignedInteger(type) || isUnsignedInteger(type)
               || type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::QString
               || type == QMetaType::QByteArray;
    }

    QByteArray bytes() const {
        // Must be known before the first container is encoded, since it sets the width of each
        // reference. With 300 nodes it is 2 bytes.
        refSize = bytesFor(nodes.size());
        QByteArray out("bplist00");
        std::vector<quint64> offsets;
        offsets.reserve(nodes.size());
        for (const Node& node : nodes) {
            offsets.push_back(quint64(out.size()));
            encode(out, node);
        }
        const quint64 tableOffset = quint64(out.size());
        // The table lies behind every object, so a width that holds its position holds each
        // object's offset too.
        const int offsetSize = bytesFor(tableOffset);
        for (quint64 offset : offsets) appendBe(out, offset, offsetSize);
        // The trailer read by BinaryReader::run: six zero bytes, the two widths, then node count,
        // top object and table position in 8 bytes each, 32 in all.
        out.append(QByteArray(6, '\0'));
        out.append(char(offsetSize));
        out.append(char(refSize));
        appendBe(out, nodes.size(), 8);
        // The top object is 0 because add() lays out the root first.
        appendBe(out, 0, 8);
        appendBe(out, tableOffset, 8);
        return out;
    }

private:
    struct Node {
        QVariant value;
        std::vector<quint64> children;   // for a dictionary: its keys, then its values
    };
    std::vector<Node> nodes;
    mutable int refSize = 1;

    static int bytesFor(quint64 v) {
        if (v <= 0xFF) return 1;
        if (v <= 0xFFFF) return 2;
        if (v <= 0xFFFFFFFFULL) return 4;
        return 8;
    }

    // Writes the highest byte first: 0x1234 in two bytes gives 12 34.
    static void appendBe(QByteArray& out, quint64 v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xFF));
    }

    // The marker's low half is the exponent of the width, so 300 becomes 11 01 2C. Values above
    // the qint64 range must not come here, because eight bytes are read back as signed; encode()
    // sends those to the 128-bit form.
    static void appendUnsigned(QByteArray& out, quint64 v) {
        const int bytes = bytesFor(v);
        out.append(char(0x10 | (bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3)));
        appendBe(out, v, bytes);
    }

    static void appendMarker(QByteArray& out, uchar kind, quint64 count) {
        // A count of 14 still fits the marker, so a list gets AE. 15 has to be written out as AF
        // 10 0F, because F in the marker announces a separate count.
        if (count < 15) {
            out.append(char((kind << 4) | count));
        } else {
            out.append(char((kind << 4) | 0x0F));
            appendUnsigned(out, count);
        }
    }

    static void appendDouble(QByteArray& out, uchar marker, double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        out.append(char(marker));
        appendBe(out, bits, 8);
    }

    void encode(QByteArray& out, const Node& node) const {
        const QVariant& v = node.value;
        const int type = v.typeId();
        if (type == QMetaType::Bool) {
            out.append(char(v.toBool() ? 0x09 : 0x08));
        } else if (isSignedInteger(type) || isUnsignedInteger(type)) {
            // Negative numbers take the full eight bytes even when small: -1 in a single byte
            // would read back as 255.
            if (isSignedInteger(type) && v.toLongLong() < 0) {
                out.append(char(0x13));
                appendBe(out, quint64(v.toLongLong()), 8);
            } else if (const quint64 u = isSignedInteger(type) ? quint64(v.toLongLong()) : v.toULongLong();
                       u > quint64(std::numeric_limits<qint64>::max())) {
                out.append(char(0x14));   // 128 bits, as 64-bit readers expect such values
                appendBe(out, 0, 8);
                appendBe(out, u, 8);
            } else {
                appendUnsigned(out, u);
            }
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            appendDouble(out, 0x23, v.toDouble());
        } else if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
            appendDouble(out, 0x33, referenceSecondsOf(*dateOf(v)));
        } else if (type == QMetaType::QByteArray) {
            const QByteArray data = v.toByteArray();
            appendMarker(out, 0x4, quint64(data.size()));
            out.append(data);
        } else if (type == QMetaType::QString) {
            const QString s = v.toString();
            bool ascii = true;
            // Pure ASCII takes one byte per character. A single other character switches the whole
            // text to UTF-16, where the count is in code units, so a surrogate pair counts as two.
            for (QChar c : s) ascii = ascii && c.unicode() < 0x80;
            if (ascii) {
                appendMarker(out, 0x5, quint64(s.size()));
                out.append(s.toLatin1());
            } else {
                appendMarker(out, 0x6, quint64(s.size()));
                for (QChar c : s) appendBe(out, c.unicode(), 2);
            }
        } else {
            const bool dict = type == QMetaType::QVariantMap || type == QMetaType::QVariantHash;
            // A dictionary's count is in pairs, while its node holds keys and values together:
            // three pairs give the marker D3 followed by six references.
            appendMarker(out, dict ? 0xD : 0xA, node.children.size() / (dict ? 2 : 1));
            for (quint64 child : node.children) appendBe(out, child, refSize);
        }
    }
};

// ---- XML form: reading -------------------------------------------------

std::optional<QVariant> xmlInteger(QStringView text) {
    QStringView s = text.trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    int base = 10;
    // A bare "0x" is too short for this test and stays decimal, where the x makes it fail. "0x1F"
    // gives 31 and "-0x10" gives -16.
    if (s.size() > 2 && s.front() == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty() || s.size() > 64) return std::nullopt;
    const QByteArray digits = s.toLatin1();
    quint64 magnitude = 0;
    auto r = std::from_chars(digits.constData(), digits.constData() + digits.size(), magnitude, base);
    // The number must use up the whole text, so "12a" is refused. So is "--5", because from_chars
    // takes no sign for an unsigned type.
    if (r.ec != std::errc() || r.ptr != digits.constData() + digits.size()) return std::nullopt;
    // One more than the largest qint64 is allowed, so the lowest qint64 can be read. This keeps
    // the precondition of integerValue.
    if (negative && magnitude > quint64(std::numeric_limits<qint64>::max()) + 1) return std::nullopt;
    return integerValue(magnitude, negative && magnitude != 0);
}

std::optional<QVariant> xmlReal(QStringView text) {
    const QString s = text.trimmed().toString().toLower();
    if (s == u"nan") return QVariant(std::numeric_limits<double>::quiet_NaN());
    if (s == u"inf" || s == u"+inf" || s == u"infinity" || s == u"+infinity")
        return QVariant(std::numeric_limits<double>::infinity());
    if (s == u"-inf" || s == u"-infinity") return QVariant(-std::numeric_limits<double>::infinity());
    QByteArray digits = s.toLatin1();
    // from_chars does not accept a leading plus, so it is taken off here.
    if (digits.startsWith('+')) digits.remove(0, 1);
    // from_chars knows spellings of its own, such as "nan(1)"; asking for a digit, point or minus
    // at the start refuses those.
    if (digits.isEmpty() || !(digits[0] == '-' || digits[0] == '.' || (digits[0] >= '0' && digits[0] <= '9')))
        return std::nullopt;
    double v = 0;
    auto r = std::from_chars(digits.constData(), digits.constData() + digits.size(), v);
    if (r.ec != std::errc() || r.ptr != digits.constData() + digits.size()) return std::nullopt;
    return QVariant(v);
}

// "yyyy-MM-ddTHH:mm:ss" with an optional fraction of a second, then "Z".
std::optional<QVariant> xmlDate(QStringView text) {
    const QStringView s = text.trimmed();
    // Reads a field of fixed width made of ASCII digits only; signs, blanks and other scripts'
    // digits make it fail.
    auto number = [&](qsizetype from, qsizetype length, int& out) {
        if (from + length > s.size()) return false;
        out = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            if (s[i] < u'0' || s[i] > u'9') return false;
            out = out * 10 + (s[i].unicode() - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, sec;
    // 20 characters are the 19 of date and time plus the Z. The length is tested first, so the
    // fixed positions after it can be indexed.
    if (s.size() < 20 || !number(0, 4, y) || s[4] != u'-' || !number(5, 2, mo) || s[7] != u'-'
        || !number(8, 2, d) || s[10] != u'T' || !number(11, 2, h) || s[13] != u':' || !number(14, 2, mi)
        || s[16] != u':' || !number(17, 2, sec) || s.back() != u'Z')
        return std::nullopt;
    double fraction = 0;
    // Whatever stands between the seconds and the Z. In "2024-01-02T03:04:05.25Z", 23 characters
    // long, it is ".25", which adds 250 milliseconds.
    const QStringView rest = s.mid(19, s.size() - 20);
    if (!rest.isEmpty()) {
        if (rest.size() < 2 || rest.front() != u'.') return std::nullopt;
        for (QChar c : rest.mid(1))
            if (c < u'0' || c > u'9') return std::nullopt;
        fraction = QStringView(u"0").toString().append(rest).toDouble();
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec);
    // The year 0000 is refused, as is a second of 60, which QTime does not hold.
    if (y < 1 || !date.isValid() || !time.isValid()) return std::nullopt;
    const QDateTime whole(date, time, QTimeZone::utc());
    // Adding to the whole date lets the rounding carry: a fraction of .9996 becomes 1000
    // milliseconds and moves on to the next second.
    return QVariant(whole.addMSecs(std::llround(fraction * 1000.0)));
}

// Blanks and line breaks are dropped first, since the strict decoding below would otherwise stop
// at them. Any other character outside the Base64 alphabet makes the value fail.
std::optional<QVariant> xmlData(QStringView text) {
    QByteArray base64;
    base64.reserve(text.size());
    for (QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
        if (c.unicode() > 0x7F) return std::nullopt;
        base64.append(char(c.unicode()));
    }
    auto result = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return QVariant(*result);
}

std::optional<QVariant> readXml(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    // Containers being filled, innermost last: the document's nesting is
    // followed with this stack, never with recursion.
    struct Frame {
        bool dict = false;
        QVariantList list;
        QVariantMap map;
        QString key;
        bool haveKey = false;
    };
    std::vector<Frame> stack;
    std::optional<QVariant> root;
    bool inPlist = false, plistDone = false;
    bool broken = false;

    // Puts a finished value where it belongs: into the innermost open list, under the pending key
    // of the innermost dictionary, or as the root. A second root, or a value after the closing
    // plist tag, breaks the document.
    auto deliver = [&](QVariant v) {
        if (stack.empty()) {
            if (root || plistDone) broken = true;
            else root = std::move(v);
            return;
        }
        Frame& top = stack.back();
        if (!top.dict) {
            top.list.append(std::move(v));
        } else {
            top.map.insert(top.key, std::move(v));
            top.haveKey = false;
        }
    };

    while (!broken && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            // The plist element is optional and is accepted once, before any value. Anywhere else
            // its name falls through to the tests below and counts as unknown.
            if (name == u"plist" && stack.empty() && !inPlist && !plistDone && !root) {
                inPlist = true;
                break;
            }
            // A dictionary without a pending key accepts nothing but a key element. Once a key is
            // pending, a second one is refused further down as an unknown name.
            if (!stack.empty() && stack.back().dict && !stack.back().haveKey) {
                if (name != u"key") { broken = true; break; }
                // readElementText also consumes the closing tag, so the EndElement case below only
                // meets the ends of arrays, dictionaries and the plist.
                stack.back().key = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                stack.back().haveKey = true;
                break;
            }
            // The number of open containers is the depth of the value about to start: with 256
            // open it is still accepted, with 257 it is not.
            if (qsizetype(stack.size()) > kMaxDepth) { broken = true; break; }
            if (name == u"array" || name == u"dict") {
                stack.push_back(Frame{name == u"dict", {}, {}, {}, false});
                break;
            }
            const bool isTrue = name == u"true";
            if (isTrue || name == u"false") {
                if (!xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed().isEmpty())
                    broken = true;
                else deliver(QVariant(isTrue));
                break;
            }
            // Left null for a string, whose text is delivered as it stands, without trimming or
            // conversion.
            std::optional<QVariant> (*convert)(QStringView) = nullptr;
            if (name == u"integer") convert = xmlInteger;
            else if (name == u"real") convert = xmlReal;
            else if (name == u"date") convert = xmlDate;
            else if (name == u"data") convert = xmlData;
            else if (name != u"string") { broken = true; break; }
            const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (xml.hasError()) break;
            // An empty string element has to yield an empty text, not a null one.
            if (!convert) { deliver(QVariant(text.isNull() ? QStringLiteral("") : text)); break; }
            auto v = convert(text);
            if (!v) broken = true;
            else deliver(std::move(*v));
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (xml.name() == u"plist") {
                if (!stack.empty()) broken = true;
                inPlist = false;
                plistDone = true;
                break;
            }
            if (stack.empty()) { broken = true; break; }
            Frame frame = std::move(stack.back());
            stack.pop_back();
            if (frame.dict && frame.haveKey) { broken = true; break; }   // a key without a value
            // A container is delivered only once it is complete and off the stack, so it lands in
            // the container around it.
            deliver(frame.dict ? QVariant(std::move(frame.map)) : QVariant(std::move(frame.list)));
            break;
        }
        case QXmlStreamReader::Characters:
            // Text between elements may only be the blanks and line breaks of the layout.
            if (!xml.isWhitespace()) broken = true;
            break;
        case QXmlStreamReader::EntityReference:
            broken = true;   // an entity nobody declared
            break;
        // Comments, the document type and processing instructions carry no value and are passed
        // over.
        default:
            break;
        }
    }
    // A truncated document shows up as a reader error, and an empty plist element as a missing
    // root.
    if (broken || xml.hasError() || !root) return std::nullopt;
    return root;
}

// ---- XML form: writing -------------------------------------------------

// False when the text holds a character XML cannot carry.
bool appendEscaped(QByteArray& out, const QString& s) {
    QString escaped;
    escaped.reserve(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        if (u == '&') escaped += u"&amp;";
        else if (u == '<') escaped += u"&lt;";
        else if (u == '>') escaped += u"&gt;";
        else if (u == '\r') escaped += u"&#13;";   // a raw one would read back as a line feed
        else if (u < 0x20 && u != '\t' && u != '\n') return false;
        else if (u == 0xFFFE || u == 0xFFFF) return false;
        else if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            // Both halves of a pair are copied together and the index steps over the second. A
            // lone half is refused below, as UTF-8 cannot represent it.
            escaped += c;
            escaped += s[++i];
        } else if (c.isSurrogate()) return false;
        else escaped += c;
    }
    out.append(escaped.toUtf8());
    return true;
}

// Each call writes one value with its own indent and line end. On false, `out` keeps what was
// written so far, and toData throws it away.
bool writeXml(QByteArray& out, const QVariant& value, int depth) {
    if (depth > kMaxDepth || !value.isValid()) return false;
    const QByteArray indent(depth, '\t');
    out.append(indent);
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        out.append(value.toBool() ? "<true/>" : "<false/>");
    } else if (isSignedInteger(type)) {
        out.append("<integer>" + QByteArray::number(value.toLongLong()) + "</integer>");
    } else if (isUnsignedInteger(type)) {
        out.append("<integer>" + QByteArray::number(value.toULongLong()) + "</integer>");
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        QByteArray text;
        // These spellings are among those xmlReal accepts, so the special values survive a round
        // trip.
        if (std::isnan(d)) text = "nan";
        else if (std::isinf(d)) text = d > 0 ? "+infinity" : "-infinity";
        else {
            char buf[64];
            // Without a format or precision, to_chars gives the shortest text that reads back as
            // the same double, so 0.1 stays "0.1".
            auto r = std::to_chars(buf, buf + sizeof buf, d);
            text = QByteArray(buf, r.ptr - buf);
        }
        out.append("<real>" + text + "</real>");
    } else if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
        auto dt = dateOf(value);
        if (!dt) return false;
        // The text ends in Z, so a date held in another zone is converted before its fields are
        // taken.
        const QDateTime u = dt->toUTC();
        const QDate date = u.date();
        const QTime time = u.time();
        if (date.year() < 1 || date.year() > 9999) return false;   // four-digit years only
        // The text form holds whole seconds: the fraction is dropped (never
        // rounded up into the next second, day or year).
        const QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", date.year(), date.month(),
                                               date.day(), time.hour(), time.minute(), time.second());
        out.append("<date>" + text.toLatin1() + "</date>");
    } else if (type == QMetaType::QByteArray) {
        out.append("<data>" + value.toByteArray().toBase64() + "</data>");
    } else if (type == QMetaType::QString) {
        out.append("<string>");
        if (!appendEscaped(out, value.toString())) return false;
        out.append("</string>");
    } else if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        const QVariantList list = value.toList();
        if (list.isEmpty()) {
            out.append("<array/>");
        } else {
            out.append("<array>\n");
            for (const QVariant& item : list)
                if (!writeXml(out, item, depth + 1)) return false;
            out.append(indent + "</array>");
        }
    } else if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash) {
        const QVariantMap map = value.toMap();
        if (map.isEmpty()) {
            out.append("<dict/>");
        } else {
            out.append("<dict>\n");
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                // The key gets one tab more than the dictionary, lining up with the value that the
                // recursive call writes below it.
                out.append(indent + "\t<key>");
                if (!appendEscaped(out, it.key())) return false;
                out.append("</key>\n");
                if (!writeXml(out, it.value(), depth + 1)) return false;
            }
            out.append(indent + "</dict>");
        }
    } else {
        return false;
    }
    out.append('\n');
    return true;
}

} // namespace

std::optional<QVariant> PropertyList::fromData(const QByteArray& input) {
    // Editors may start an XML file with a byte-order mark.
    const QByteArray bytes = input.startsWith("\xEF\xBB\xBF") ? input.mid(3) : input;
    // Eight bytes are the length of the binary header; the upper bound is the largest 32-bit
    // signed size.
    if (bytes.size() < 8 || bytes.size() > std::numeric_limits<int32_t>::max()) return std::nullopt;
    // Once the binary marker is seen there is no falling back to XML; run() then checks the full
    // header, version digits included.
    if (bytes.startsWith("bplist")) return BinaryReader(bytes).run();
    // Input that does not open like XML is turned away before a parser is started. Blanks in front
    // are tolerated for this test, but a comment is not.
    const QByteArray head = bytes.left(256).trimmed();
    if (!head.startsWith("<?xml") && !head.startsWith("<plist") && !head.startsWith("<!DOCTYPE"))
        return std::nullopt;
    return readXml(bytes);
}

std::optional<QVariant> PropertyList::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return fromData(file.readAll());
}

QByteArray PropertyList::toData(const QVariant& value, Format format) {
    if (format == Format::Binary) {
        BinaryWriter writer;
        // The whole tree is checked while it is laid out, so bytes() has no failure to report.
        if (!writer.add(value, 0)) return {};
        return writer.bytes();
    }
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n");
    if (!writeXml(out, value, 0)) return {};
    out.append("</plist>\n");
    return out;
}

// Runs the layout step without encoding, so the answer holds for the binary form. The XML form may
// still refuse such a value, for instance a text with a control character or a date past the year
// 9999.
bool PropertyList::isPropertyListValue(const QVariant& value) {
    BinaryWriter writer;
    return writer.add(value, 0);
}

} // namespace kit
