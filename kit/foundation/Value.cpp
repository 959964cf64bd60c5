/*
 * Reads numbers, booleans and text out of variants, and carries shared objects and callbacks
 * inside them. The number and boolean readers look at the stored type first: text goes to the
 * parsers below, booleans give 1 or 0, and what fits no case, absent and null included, gives 0 or
 * false. The integer readers truncate floating values and hold them within the range of the
 * result.
 */
#include "Value.h"

#include <cmath>
#include <limits>

namespace kit {

QVariant null() { return QVariant::fromValue(nullptr); }

bool isNull(const QVariant& v) {
    return v.isValid() && v.metaType() == QMetaType::fromType<std::nullptr_t>();
}

bool isAbsent(const QVariant& v) { return !v.isValid(); }

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }
bool isBool(const QVariant& v) { return v.typeId() == QMetaType::Bool; }
bool isMap(const QVariant& v) { return v.typeId() == QMetaType::QVariantMap; }
bool isList(const QVariant& v) { return v.typeId() == QMetaType::QVariantList; }

namespace {

// Leading blanks, optional sign, digits. Saturates like the platform does.
qint64 readInteger(const QString& s, qint64 minV, qint64 maxV) {
    int i = 0;
    const int n = s.size();
    while (i < n && s[i].isSpace()) ++i;
    bool neg = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        neg = s[i] == u'-';
        ++i;
    }
    // Accumulate in negative space so the minimum is reachable.
    qint64 acc = 0;
    bool overflow = false;
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        int digit = s[i].unicode() - u'0';
        if (!overflow) {
            // The division rounds toward zero, which makes the limit exact. With acc at
            // -922337203685477580, digit 8 gives the same number as the limit and is accepted,
            // reaching the minimum; digit 9 gives a limit ending in 579, so acc is below it and
            // overflows.
            if (acc < (std::numeric_limits<qint64>::min() + digit) / 10) overflow = true;
            else acc = acc * 10 - digit;
        }
    }
    if (overflow) return neg ? minV : maxV;
    if (!neg) {
        // The minimum has no positive counterpart in qint64, so negating it would overflow.
        if (acc == std::numeric_limits<qint64>::min()) return maxV;
        acc = -acc;
    }
    // Narrows to the caller's range: for int, "3000000000" gives 2147483647.
    return std::clamp(acc, minV, maxV);
}

double readDouble(const QString& s) {
    int i = 0;
    const int n = s.size();
    while (i < n && s[i].isSpace()) ++i;
    int start = i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    // Digits on either side of the point count, so ".5" passes while "." and "-" give 0.
    bool digits = false;
    // QChar::isDigit also accepts the digits of other scripts; the test against 128 keeps them
    // out.
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; digits = true; }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; digits = true; }
    }
    if (!digits) return 0;
    int mantEnd = i;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        // The exponent is taken only when it has digits: "2e3" gives 2000, but "2em" stops before
        // the e and gives 2.
        int j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
        bool expDigits = false;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) { ++j; expDigits = true; }
        if (expDigits) mantEnd = j;
    }
    bool ok = false;
    double d = s.mid(start, mantEnd - start).toDouble(&ok);
    return ok ? d : 0;
}

template <class T>
T truncateDouble(double d) {
    if (std::isnan(d)) return 0;
    // Casting a double that is out of range is undefined, so both ends are caught first. For
    // qint64 the maximum rounds up to 2^63 as a double, which no longer fits, hence >= and not >.
    if (d >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    if (d <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return T(d);
}

} // namespace

int intValue(const QString& s) {
    return int(readInteger(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
qint64 longLongValue(const QString& s) {
    return readInteger(s, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}
double doubleValue(const QString& s) { return readDouble(s); }

bool boolValue(const QString& s) {
    int i = 0;
    const int n = s.size();
    while (i < n && s[i].isSpace()) ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    while (i < n && s[i] == u'0') ++i;
    // One character decides after the zeros: "007" stops at 7 and is true, "0.5" stops at the
    // point and is false, and "000" runs out and is false.
    if (i >= n) return false;
    QChar c = s[i];
    return (c >= u'1' && c <= u'9') || c == u'Y' || c == u'y' || c == u'T' || c == u't';
}

int intValue(const QVariant& v) {
    if (isText(v)) return intValue(v.toString());
    if (isBool(v)) return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return truncateDouble<int>(v.toDouble());
    if (v.typeId() == QMetaType::ULongLong)
        return int(v.toULongLong());
    // Integers keep their low 32 bits, whereas texts saturate: the number 4294967297 gives 1, the
    // text "4294967297" gives 2147483647.
    if (isNumber(v)) return int(v.toLongLong());
    return 0;
}

qint64 longLongValue(const QVariant& v) {
    if (isText(v)) return longLongValue(v.toString());
    if (isBool(v)) return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return truncateDouble<qint64>(v.toDouble());
    if (v.typeId() == QMetaType::ULongLong) return qint64(v.toULongLong());
    if (isNumber(v)) return v.toLongLong();
    return 0;
}

// Goes through 64 bits so that values above the int maximum survive, then keeps the low 32:
// 4294967295 stays as it is, and -1 becomes 4294967295.
quint32 unsignedIntValue(const QVariant& v) {
    if (isText(v)) return quint32(longLongValue(v.toString()));
    return quint32(longLongValue(v));
}

double doubleValue(const QVariant& v) {
    if (isText(v)) return doubleValue(v.toString());
    if (isBool(v)) return v.toBool() ? 1 : 0;
    if (isNumber(v)) return v.toDouble();
    return 0;
}

bool boolValue(const QVariant& v) {
    if (isText(v)) return boolValue(v.toString());
    if (isBool(v)) return v.toBool();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return v.toDouble() != 0;
    if (isNumber(v)) return v.toLongLong() != 0 || v.toULongLong() != 0;
    return false;
}

QString stringValue(const QVariant& v) {
    if (!v.isValid() || isNull(v)) return QString();
    if (isText(v)) return v.toString();
    if (isBool(v)) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        double d = v.toDouble();
        // Whole values print without point or exponent, so 3.0 gives "3"; the limit also keeps the
        // cast within qint64.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen significant digits hide the binary rounding: 0.1 gives "0.1", where seventeen
        // would give 0.10000000000000001.
        return QString::number(d, 'g', 17 - 2);
    }
    if (v.typeId() == QMetaType::ULongLong) return QString::number(v.toULongLong());
    if (isNumber(v)) return QString::number(v.toLongLong());
    return v.toString();
}

QVariant wrap(ObjectPtr object) {
    // A null pointer becomes an absent value, so isAbsent() is true for it.
    if (!object) return QVariant();
    return QVariant::fromValue(std::move(object));
}

ObjectPtr unwrapObject(const QVariant& v) {
    // The type must be exactly ObjectPtr. A variant made straight from a shared_ptr<Block> would
    // give null here, so objects have to go in through wrap().
    if (v.metaType() != QMetaType::fromType<ObjectPtr>()) return nullptr;
    return v.value<ObjectPtr>();
}

bool holdsObject(const QVariant& v) { return unwrapObject(v) != nullptr; }

QVariant wrapBlock(Block::Fn fn) { return wrap(std::make_shared<Block>(std::move(fn))); }

// Null when the variant holds no object, or an object that is not a Block.
std::shared_ptr<Block> unwrapBlock(const QVariant& v) { return unwrap<Block>(v); }

} // namespace kit
