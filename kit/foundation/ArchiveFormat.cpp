/*
 * Turns a tree of ArchiveNode into bytes and back. Writing recurses through putNode(), which
 * appends to one buffer. Reading moves a Reader along the bytes after the header; a read that runs
 * short returns false, the failure passes up through the recursion, and read() gives nullopt
 * rather than a partial tree. The tag byte is the Kind enumerator's own character, so the enum and
 * the cases in Reader::node() have to change together.
 */
#include "ArchiveFormat.h"

#include <QtEndian>
#include <cstring>

namespace kit {

namespace {

const char kMagic[4] = {'K', 'A', 'R', 'C'};

// Most significant byte first whatever the host's order: 258 becomes 00 00 01 02.
void putU32(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void putU64(QByteArray& out, quint64 v) {
    char b[8];
    qToBigEndian(v, b);
    out.append(b, 8);
}

// The length counts UTF-8 bytes, not characters: "é" is written as length 2 and two bytes.
void putText(QByteArray& out, const QString& s) {
    QByteArray utf8 = s.toUtf8();
    putU32(out, quint32(utf8.size()));
    out.append(utf8);
}

void putNode(QByteArray& out, const ArchiveNode& n) {
    out.append(char(n.kind));
    switch (n.kind) {
    case ArchiveNode::Kind::Null: break;
    case ArchiveNode::Kind::Integer: putU64(out, quint64(n.integer)); break;
    case ArchiveNode::Kind::Real: {
        quint64 bits;
        // Copies the bit pattern instead of converting the value, so negative zero and NaN keep
        // their exact bits; 1.0 becomes 3F F0 followed by six zero bytes.
        std::memcpy(&bits, &n.real, sizeof bits);
        putU64(out, bits);
        break;
    }
    case ArchiveNode::Kind::Text: putText(out, n.text); break;
    case ArchiveNode::Kind::Data:
        putU32(out, quint32(n.data.size()));
        out.append(n.data);
        break;
    case ArchiveNode::Kind::Array:
        putU32(out, quint32(n.items.size()));
        for (const auto& item : n.items) putNode(out, item);
        break;
    case ArchiveNode::Kind::Object:
        // An object is a map with its class name in front, so after the name it shares the map's
        // code below.
        putText(out, n.text);
        [[fallthrough]];
    case ArchiveNode::Kind::Map:
        putU32(out, quint32(n.fields.size()));
        for (const auto& f : n.fields) {
            putText(out, f.first);
            putNode(out, f.second);
        }
        break;
    }
}

class Reader {
public:
    // Keeps a bare pointer into the array, which has to outlive the reader and stay unchanged
    // meanwhile.
    explicit Reader(const QByteArray& bytes) : m_p(bytes.constData()), m_left(bytes.size()) {}
    qsizetype left() const { return m_left; }

    bool u8(char& v) {
        if (m_left < 1) return false;
        v = *m_p++;
        --m_left;
        return true;
    }
    bool u32(quint32& v) {
        if (m_left < 4) return false;
        v = qFromBigEndian<quint32>(m_p);
        m_p += 4;
        m_left -= 4;
        return true;
    }
    bool u64(quint64& v) {
        if (m_left < 8) return false;
        v = qFromBigEndian<quint64>(m_p);
        m_p += 8;
        m_left -= 8;
        return true;
    }
    bool bytes(QByteArray& out) {
        quint32 n = 0;
        // The length is compared with what is left before anything is copied: a length of 10 with
        // 3 bytes remaining fails here and leaves `out` alone.
        if (!u32(n) || qsizetype(n) > m_left) return false;
        out = QByteArray(m_p, qsizetype(n));
        m_p += n;
        m_left -= n;
        return true;
    }
    bool text(QString& out) {
        QByteArray utf8;
        if (!bytes(utf8)) return false;
        // Malformed UTF-8 does not fail the read; Qt puts replacement characters in its place.
        out = QString::fromUtf8(utf8);
        return true;
    }
    // Each element takes at least one byte, so a count beyond what is left
    // is impossible; refusing it early keeps reservations bounded.
    bool count(quint32& n) { return u32(n) && qsizetype(n) <= m_left; }

    // Reads one value and, for containers, its children. On failure `n` may be partly filled, so
    // the caller has to discard it.
    bool node(ArchiveNode& n, int depth) {
        // The root is at depth 0, so depth 64 is still read and 65 is refused. This bounds the
        // recursion and with it the stack that nested input can use.
        if (depth > ArchiveFormat::kMaxDepth) return false;
        char tag = 0;
        if (!u8(tag)) return false;
        switch (tag) {
        case 'N': n.kind = ArchiveNode::Kind::Null; return true;
        case 'I': {
            quint64 v = 0;
            if (!u64(v)) return false;
            n.kind = ArchiveNode::Kind::Integer;
            // Undoes the writer's cast to unsigned: eight FF bytes come back as -1.
            n.integer = qint64(v);
            return true;
        }
        case 'R': {
            quint64 v = 0;
            if (!u64(v)) return false;
            n.kind = ArchiveNode::Kind::Real;
            std::memcpy(&n.real, &v, sizeof v);
            return true;
        }
        case 'S': n.kind = ArchiveNode::Kind::Text; return text(n.text);
        case 'D': n.kind = ArchiveNode::Kind::Data; return bytes(n.data);
        case 'A': {
            n.kind = ArchiveNode::Kind::Array;
            quint32 c = 0;
            if (!count(c)) return false;
            for (quint32 i = 0; i < c; ++i) {
                ArchiveNode item;
                if (!node(item, depth + 1)) return false;
                n.items.append(std::move(item));
            }
            return true;
        }
        case 'O':
            n.kind = ArchiveNode::Kind::Object;
            // An object has to name its class; an empty name fails the whole read.
            if (!text(n.text) || n.text.isEmpty()) return false;
            return fields(n, depth);
        case 'M':
            n.kind = ArchiveNode::Kind::Map;
            return fields(n, depth);
        default: return false;
        }
    }

private:
    bool fields(ArchiveNode& n, int depth) {
        quint32 c = 0;
        if (!count(c)) return false;
        for (quint32 i = 0; i < c; ++i) {
            QPair<QString, ArchiveNode> f;
            if (!text(f.first) || !node(f.second, depth + 1)) return false;
            n.fields.append(std::move(f));
        }
        return true;
    }

    const char* m_p;
    qsizetype m_left;
};

} // namespace

const ArchiveNode* ArchiveNode::field(const QString& key) const {
    // Searches from the end, so with a=1 followed by a=2 the result is 2. The pointer refers into
    // this node's list and is good only until that list changes or the node goes.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

QByteArray ArchiveFormat::write(const ArchiveNode& root) {
    QByteArray out(kMagic, 4);
    out.append(kVersion);
    putNode(out, root);
    return out;
}

std::optional<ArchiveNode> ArchiveFormat::read(const QByteArray& bytes) {
    // The shortest archive has 6 bytes: four of magic, the version and the tag of a null. The size
    // is tested first so that the later tests stay inside the array.
    if (bytes.size() < 6 || std::memcmp(bytes.constData(), kMagic, 4) != 0 || bytes.at(4) != kVersion)
        return std::nullopt;
    const QByteArray body = bytes.mid(5);
    Reader reader(body);
    ArchiveNode root;
    // Bytes left over after the root value make the archive invalid, even if the value itself was
    // read in full.
    if (!reader.node(root, 0) || reader.left() != 0) return std::nullopt;
    return root;
}

} // namespace kit
