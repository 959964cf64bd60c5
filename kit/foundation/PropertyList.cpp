#include "PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTimeZone>
#include <plist/plist.h>

#include <limits>
#include <memory>

namespace kit {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00 UTC.
constexpr qint64 kReferenceEpochSeconds = 978307200;
constexpr int kMaxDepth = 256;

struct PlistDeleter {
    void operator()(void* node) const { if (node) plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

std::optional<QVariant> toVariant(plist_t node, int depth) {
    if (!node || depth > kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Negative integers are stored in two's complement.
        return QVariant(qint64(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_STRING: {
        // Through the pointer and length: this libplist asserts (aborts) in
        // plist_get_string_val on a damaged string holding a NUL.
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(s ? s : "", s ? qsizetype(length) : 0));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        QByteArray data(bytes ? bytes : "", bytes ? qsizetype(length) : 0);
        free(bytes);
        return QVariant(data);
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        qint64 ms = (kReferenceEpochSeconds + sec) * 1000 + usec / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        uint32_t n = plist_array_get_size(node);
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            auto v = toVariant(plist_array_get_item(node, i), depth + 1);
            if (!v) return std::nullopt;
            list.append(*v);
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return QVariant(map);
        bool ok = true;
        while (true) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                free(key);
                break;
            }
            auto v = toVariant(value, depth + 1);
            if (!v) ok = false;
            else map.insert(QString::fromUtf8(key ? key : ""), *v);
            free(key);
            if (!ok) break;
        }
        free(it);
        if (!ok) return std::nullopt;
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

plist_t fromVariant(const QVariant& value, int depth) {
    if (depth > kMaxDepth || !value.isValid()) return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), uint64_t(data.size()));
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        QDateTime dt = value.typeId() == QMetaType::QDate
                           ? QDateTime(value.toDate(), QTime(0, 0), QTimeZone::utc())
                           : value.toDateTime();
        if (!dt.isValid()) return nullptr;
        qint64 ms = dt.toMSecsSinceEpoch() - kReferenceEpochSeconds * 1000;
        qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        qint64 usec = (ms - sec * 1000) * 1000;
        if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max())
            return nullptr;
        return plist_new_date(int32_t(sec), int32_t(usec));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        const QVariantList list = value.toList();
        for (const QVariant& item : list) {
            plist_t child = fromVariant(item, depth + 1);
            if (!child) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, child);
        }
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t child = fromVariant(it.value(), depth + 1);
            if (!child) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), child);
        }
        return dict;
    }
    default:
        return nullptr;
    }
}

} // namespace

std::optional<QVariant> PropertyList::fromData(const QByteArray& input) {
    // Editors may start an XML file with a byte-order mark.
    const QByteArray bytes = input.startsWith("\xEF\xBB\xBF") ? input.mid(3) : input;
    if (bytes.size() < 8 || bytes.size() > std::numeric_limits<int32_t>::max()) return std::nullopt;
    plist_t root = nullptr;
    // Dispatch by form ourselves: plist_from_memory of this libplist takes
    // anything that is not binary for XML.
    if (plist_is_binary(bytes.constData(), uint32_t(bytes.size()))) {
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    } else {
        QByteArray head = bytes.left(256).trimmed();
        if (!head.startsWith("<?xml") && !head.startsWith("<plist") && !head.startsWith("<!DOCTYPE"))
            return std::nullopt;
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    }
    PlistPtr holder(root);
    if (!root) return std::nullopt;
    // This libplist aborts on an assertion when asked for a dictionary key
    // that holds a NUL, which damaged input can produce. Its XML writer
    // stops such keys at the NUL, so reading what it writes gives a tree
    // whose keys are safe to take.
    char* xml = nullptr;
    uint32_t xmlLength = 0;
    plist_to_xml(root, &xml, &xmlLength);
    if (!xml) return std::nullopt;
    plist_t clean = nullptr;
    plist_from_xml(xml, xmlLength, &clean);
    plist_to_xml_free(xml);
    PlistPtr cleanHolder(clean);
    if (!clean) return std::nullopt;
    return toVariant(clean, 0);
}

std::optional<QVariant> PropertyList::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return fromData(file.readAll());
}

QByteArray PropertyList::toData(const QVariant& value, Format format) {
    plist_t root = fromVariant(value, 0);
    if (!root) return {};
    PlistPtr holder(root);
    char* out = nullptr;
    uint32_t length = 0;
    QByteArray bytes;
    if (format == Format::Binary) {
        plist_to_bin(root, &out, &length);
        if (out) bytes = QByteArray(out, qsizetype(length));
        plist_to_bin_free(out);
    } else {
        plist_to_xml(root, &out, &length);
        if (out) bytes = QByteArray(out, qsizetype(length));
        plist_to_xml_free(out);
    }
    return bytes;
}

bool PropertyList::isPropertyListValue(const QVariant& value) {
    plist_t root = fromVariant(value, 0);
    PlistPtr holder(root);
    return root != nullptr;
}

} // namespace kit
