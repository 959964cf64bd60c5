#include "Json.h"
#include "Value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>

namespace kit::json {

namespace {

// Deepest nesting read or written: the top value is at depth 0.
constexpr int kMaxDepth = 512;

constexpr char kBom[] = "\xEF\xBB\xBF";

bool startsWithBom(const char* p, qsizetype size) { return size >= 3 && std::memcmp(p, kBom, 3) == 0; }

// UTF-8 text as it stands. QString::fromUtf8 drops a byte-order mark that
// opens the bytes it is given; inside a document U+FEFF is a character like
// any other ("\ufeff1002" is not "1002").
QString decodeUtf8(const char* p, qsizetype size) {
    if (!startsWithBom(p, size)) return QString::fromUtf8(p, size);
    qsizetype marks = 0;
    while (startsWithBom(p, size)) {
        p += 3;
        size -= 3;
        ++marks;
    }
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(p, size);
}

class Parser {
public:
    explicit Parser(const QByteArray& text) : p(text.constData()), end(text.constData() + text.size()), begin(p) {}

    std::optional<QVariant> run(ParseError* error) {
        // A byte-order mark is skipped at the very start of the document only.
        if (startsWithBom(p, end - p)) p += 3;
        skipBlanks();
        QVariant v;
        if (!value(v, 0)) return fail(error);
        skipBlanks();
        if (p != end) {
            msg = QStringLiteral("unexpected text after the value");
            return fail(error);
        }
        return v;
    }

private:
    const char* p;
    const char* end;
    const char* begin;
    QString msg;

    std::optional<QVariant> fail(ParseError* error) {
        if (error) {
            error->message = msg.isEmpty() ? QStringLiteral("invalid JSON") : msg;
            error->offset = p - begin;
        }
        return std::nullopt;
    }

    void skipBlanks() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    }

    bool literal(const char* word) {
        const char* q = p;
        for (const char* w = word; *w; ++w, ++q)
            if (q >= end || *q != *w) { msg = QStringLiteral("invalid literal"); return false; }
        p = q;
        return true;
    }

    bool value(QVariant& out, int depth) {
        if (depth > kMaxDepth) { msg = QStringLiteral("nesting too deep"); return false; }
        if (p >= end) { msg = QStringLiteral("unexpected end"); return false; }
        switch (*p) {
        case '{': return object(out, depth);
        case '[': return array(out, depth);
        case '"': {
            QString s;
            if (!string(s)) return false;
            out = std::move(s);
            return true;
        }
        case 't': if (!literal("true")) return false; out = true; return true;
        case 'f': if (!literal("false")) return false; out = false; return true;
        case 'n': if (!literal("null")) return false; out = kit::null(); return true;
        default: return number(out);
        }
    }

    bool object(QVariant& out, int depth) {
        ++p;
        // Built as a standard map and handed to QVariantMap whole: members
        // move in, and keys in order (as writers sort them) go in at the end
        // without a search.
        std::map<QString, QVariant> map;
        skipBlanks();
        if (p < end && *p == '}') { ++p; out = QVariantMap(); return true; }
        while (true) {
            skipBlanks();
            if (p >= end || *p != '"') { msg = QStringLiteral("expected a key"); return false; }
            QString key;
            if (!memberName(key)) return false;
            skipBlanks();
            if (p >= end || *p != ':') { msg = QStringLiteral("expected ':'"); return false; }
            ++p;
            skipBlanks();
            QVariant v;
            if (!value(v, depth + 1)) return false;
            // A repeated key keeps its last value.
            if (map.empty() || map.crbegin()->first < key) map.emplace_hint(map.cend(), std::move(key), std::move(v));
            else map.insert_or_assign(std::move(key), std::move(v));
            skipBlanks();
            if (p < end && *p == ',') { ++p; continue; }
            if (p < end && *p == '}') { ++p; break; }
            msg = QStringLiteral("expected ',' or '}'");
            return false;
        }
        out = QVariantMap(std::move(map));
        return true;
    }

    bool array(QVariant& out, int depth) {
        ++p;
        QVariantList list;
        skipBlanks();
        if (p < end && *p == ']') { ++p; out = list; return true; }
        while (true) {
            skipBlanks();
            QVariant v;
            if (!value(v, depth + 1)) return false;
            list.append(std::move(v));
            skipBlanks();
            if (p < end && *p == ',') { ++p; continue; }
            if (p < end && *p == ']') { ++p; break; }
            msg = QStringLiteral("expected ',' or ']'");
            return false;
        }
        out = list;
        return true;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool hex4(char16_t& u) {
        if (end - p < 4) { msg = QStringLiteral("bad \\u escape"); return false; }
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            int h = hex(p[i]);
            if (h < 0) { msg = QStringLiteral("bad \\u escape"); return false; }
            v = v * 16 + h;
        }
        p += 4;
        u = char16_t(v);
        return true;
    }

    // Bytes a text's plain run stops at: the closing quote, an escape, and
    // the control characters a text may not hold.
    static bool stopsRun(char c) {
        return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    }

    const char* plainRun(const char* q) const {
        // Eight bytes at a time while none of them stops the run: a byte
        // equal to '"' or '\\' leaves a zero byte after the XOR, and one
        // below 0x20 borrows when 0x20 is taken from it.
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        while (end - q >= 8) {
            std::uint64_t w;
            std::memcpy(&w, q, 8);
            const std::uint64_t quote = w ^ (ones * '"');
            const std::uint64_t slash = w ^ (ones * '\\');
            const std::uint64_t stops = ((quote - ones) & ~quote) | ((slash - ones) & ~slash) | ((w - ones * 0x20) & ~w);
            if (stops & highs) break;
            q += 8;
        }
        while (q < end && !stopsRun(*q)) ++q;
        return q;
    }

    // Member names repeat from one reply or message to the next: a short
    // name without escapes is taken from a small per-thread table of names
    // met before (sharing its text) instead of being decoded and allocated.
    struct KnownName {
        char bytes[24];
        unsigned char size = 0;
        QString text;
    };
    static constexpr int kKnownNames = 64;

    bool memberName(QString& out) {
        const char* run = p + 1;
        const char* stop = plainRun(run);
        const qsizetype size = stop - run;
        if (stop >= end || *stop != '"' || size == 0 || size > qsizetype(sizeof(KnownName::bytes)))
            return string(out);
        unsigned hash = 2166136261u;
        for (const char* c = run; c < stop; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
        thread_local KnownName names[kKnownNames];
        KnownName& known = names[hash % kKnownNames];
        if (known.size != size || std::memcmp(known.bytes, run, size_t(size)) != 0) {
            known.text = decodeUtf8(run, size);
            std::memcpy(known.bytes, run, size_t(size));
            known.size = static_cast<unsigned char>(size);
        }
        out = known.text;
        p = stop + 1;
        return true;
    }

    // The bytes between two \u escapes (or the quotes) are decoded as one
    // piece of UTF-8, with the short escapes in them taken as their bytes. A
    // text without escapes is decoded straight from the input.
    bool string(QString& out) {
        ++p;   // opening quote
        const char* run = p;
        p = plainRun(p);
        if (p < end && *p == '"') {
            out = run == p ? QString() : decodeUtf8(run, p - run);
            ++p;
            return true;
        }
        QByteArray raw(run, p - run);
        QString result;
        auto flush = [&] {
            if (!raw.isEmpty()) { result += decodeUtf8(raw.constData(), raw.size()); raw.clear(); }
        };
        while (true) {
            if (p >= end) { msg = QStringLiteral("unterminated text"); return false; }
            char c = *p++;
            if (c == '"') break;
            if (static_cast<unsigned char>(c) < 0x20) { msg = QStringLiteral("control character in text"); return false; }
            // Runs are taken whole, so what is left here is an escape.
            if (p >= end) { msg = QStringLiteral("unterminated text"); return false; }
            char e = *p++;
            switch (e) {
            case '"': raw.append('"'); break;
            case '\\': raw.append('\\'); break;
            case '/': raw.append('/'); break;
            case 'b': raw.append('\b'); break;
            case 'f': raw.append('\f'); break;
            case 'n': raw.append('\n'); break;
            case 'r': raw.append('\r'); break;
            case 't': raw.append('\t'); break;
            case 'u': {
                char16_t u;
                if (!hex4(u)) return false;
                flush();
                result += QChar(u);
                break;
            }
            default: msg = QStringLiteral("bad escape"); return false;
            }
            const char* next = plainRun(p);
            raw.append(p, next - p);
            p = next;
        }
        flush();
        out = std::move(result);
        return true;
    }

    bool number(QVariant& out) {
        const char* start = p;
        if (p < end && *p == '-') ++p;
        if (p >= end || !(*p >= '0' && *p <= '9')) { msg = QStringLiteral("invalid value"); return false; }
        if (*p == '0') ++p;
        else while (p < end && *p >= '0' && *p <= '9') ++p;
        bool integral = true;
        if (p < end && *p == '.') {
            integral = false;
            ++p;
            if (p >= end || !(*p >= '0' && *p <= '9')) { msg = QStringLiteral("invalid number"); return false; }
            while (p < end && *p >= '0' && *p <= '9') ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            integral = false;
            ++p;
            if (p < end && (*p == '+' || *p == '-')) ++p;
            if (p >= end || !(*p >= '0' && *p <= '9')) { msg = QStringLiteral("invalid number"); return false; }
            while (p < end && *p >= '0' && *p <= '9') ++p;
        }
        // "-0" is the double -0.0 (an integer zero has no sign): what the
        // writer makes of -0.0 reads back as it was.
        if (integral && !(p - start == 2 && start[0] == '-' && start[1] == '0')) {
            qint64 i;
            auto r = std::from_chars(start, p, i);
            if (r.ec == std::errc() && r.ptr == p) { out = i; return true; }
            if (*start != '-') {
                quint64 u;
                auto r2 = std::from_chars(start, p, u);
                if (r2.ec == std::errc() && r2.ptr == p) { out = u; return true; }
            }
        }
        bool ok = false;
        double d = QByteArray(start, p - start).toDouble(&ok);
        if (!ok && !std::isinf(d)) { msg = QStringLiteral("invalid number"); return false; }
        out = d;
        return true;
    }
};

void appendUtf8(QByteArray& out, char32_t cp) {
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

void appendEscape(QByteArray& out, char16_t unit) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(unit));
    out.append(buf);
}

// UTF-8 for whole characters; a surrogate without its partner has no UTF-8
// form and is written as its \u escape, which reads back to the same text.
void writeString(QByteArray& out, const QString& s) {
    out.append('"');
    const auto* u = reinterpret_cast<const char16_t*>(s.utf16());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        switch (c) {
        case '"': out.append("\\\""); continue;
        case '\\': out.append("\\\\"); continue;
        case '\b': out.append("\\b"); continue;
        case '\f': out.append("\\f"); continue;
        case '\n': out.append("\\n"); continue;
        case '\r': out.append("\\r"); continue;
        case '\t': out.append("\\t"); continue;
        default: break;
        }
        if (c < 0x20) {
            appendEscape(out, c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(c, u[i + 1]));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            appendEscape(out, c);
        } else {
            appendUtf8(out, c);
        }
    }
    out.append('"');
}

void writeDouble(QByteArray& out, double d) {
    if (!std::isfinite(d)) { out.append("null"); return; }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ptr - buf);
}

// False when the value nests deeper than the reader takes.
bool write(QByteArray& out, const QVariant& v, int depth) {
    if (depth > kMaxDepth) return false;
    if (!v.isValid() || isNull(v)) { out.append("null"); return true; }
    switch (v.typeId()) {
    case QMetaType::Bool: out.append(v.toBool() ? "true" : "false"); return true;
    case QMetaType::QString: writeString(out, v.toString()); return true;
    case QMetaType::Double: case QMetaType::Float: writeDouble(out, v.toDouble()); return true;
    case QMetaType::ULongLong: case QMetaType::UInt: case QMetaType::ULong: case QMetaType::UShort:
    case QMetaType::UChar:
        out.append(QByteArray::number(v.toULongLong())); return true;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Long: case QMetaType::Short:
    case QMetaType::Char: case QMetaType::SChar:
        out.append(QByteArray::number(v.toLongLong())); return true;
    case QMetaType::QVariantMap: {
        out.append('{');
        const QVariantMap map = v.toMap();
        bool first = true;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!first) out.append(',');
            first = false;
            writeString(out, it.key());
            out.append(':');
            if (!write(out, it.value(), depth + 1)) return false;
        }
        out.append('}');
        return true;
    }
    case QMetaType::QVariantList: case QMetaType::QStringList: {
        out.append('[');
        const QVariantList list = v.toList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i) out.append(',');
            if (!write(out, list[i], depth + 1)) return false;
        }
        out.append(']');
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        writeString(out, decodeUtf8(bytes.constData(), bytes.size()));
        return true;
    }
    default:
        if (v.canConvert<QString>() && !holdsObject(v)) { writeString(out, v.toString()); return true; }
        out.append("null");
        return true;
    }
}

} // namespace

std::optional<QVariant> parse(const QByteArray& utf8, ParseError* error) {
    return Parser(utf8).run(error);
}

QByteArray serialize(const QVariant& value) {
    QByteArray out;
    if (!write(out, value, 0)) return QByteArray();
    return out;
}

} // namespace kit::json
