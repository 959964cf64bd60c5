#include "NBPacket.h"

#include "NBCipher.h"
#include "NBDebugLog.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QStringDecoder>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace {

// The body's text, every character of it: a leading U+FEFF is text too (the
// decoder would drop one), so what is read is what streamData() writes back.
std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace

struct NBPacket::Body {
    // Valid UTF-8, never empty. In an arena's block it refers to bytes of
    // the block without owning them, so it never leaves the body.
    QByteArray utf8;
    // Each view is made once, by whichever thread asks first. Not a
    // std::once_flag: its first use makes a system call to wake waiters even
    // when there are none, once for every frame.
    std::mutex making;
    std::atomic<bool> decoded{false};
    QString text;
    std::atomic<bool> read{false};
    std::optional<QVariantMap> dict;
    std::optional<QVariantList> array;
    std::atomic<int> users{1};   // packets (and copies) that use it

    template <class Make>
    void once(std::atomic<bool>& done, Make&& make) {
        if (done.load(std::memory_order_acquire)) return;
        std::lock_guard lock(making);
        if (done.load(std::memory_order_relaxed)) return;
        make();
        done.store(true, std::memory_order_release);
    }
};

NBPacket::BodyRef::BodyRef(std::shared_ptr<Body> body) : m_body(std::move(body)) {}

NBPacket::BodyRef::BodyRef(const BodyRef& other) : m_body(other.m_body) {
    if (m_body) m_body->users.fetch_add(1, std::memory_order_relaxed);
}

NBPacket::BodyRef& NBPacket::BodyRef::operator=(const BodyRef& other) {
    if (this != &other) *this = BodyRef(other);
    return *this;
}

NBPacket::BodyRef& NBPacket::BodyRef::operator=(BodyRef&& other) noexcept {
    if (this != &other) {
        reset();
        m_body = std::move(other.m_body);
    }
    return *this;
}

NBPacket::BodyRef::~BodyRef() { reset(); }

void NBPacket::BodyRef::reset() {
    if (!m_body) return;
    if (m_body->users.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Nobody can ask for the views any more: they are freed here, on the
        // thread that made them as a rule, not later with the whole block.
        m_body->text = QString();
        m_body->dict.reset();
        m_body->array.reset();
    }
    m_body.reset();
}

std::shared_ptr<NBPacket> NBPacket::packetWithData(const QByteArray& data) {
    return packetWithData(QByteArrayView(data), NBCipher::key());
}

std::shared_ptr<NBPacket> NBPacket::cut(std::shared_ptr<NBPacket> packet, QByteArrayView data, const QByteArray& key,
                                         QByteArrayView* plain) {
    *plain = {};
    if (!packet->readFrom(data)) return nullptr;
    const std::uint32_t messageLength = packet->messageLength();
    if (messageLength == 0 || std::uint64_t(data.size()) < messageLength) return packet;
    if (packet->headerLength() > messageLength) return nullptr;

    const QByteArrayView body = data.sliced(packet->headerLength(), qsizetype(messageLength - packet->headerLength()));
    if (body.isEmpty()) return packet;

    QByteArrayView text = body;
    if (packet->encryptType() == NBEncryptTypeAES) {
        // Both steps go through buffers this thread keeps; whoever keeps
        // the text copies it.
        thread_local QByteArray decoded;
        thread_local QByteArray decrypted;
        QByteArrayView cipher = body;
        if (NBCipher::base64DecodeInto(body, decoded)) cipher = decoded;
        if (!NBCipher::decryptInto(cipher, key, decrypted)) {
            nb::debugLog(QStringLiteral("Error: %1").arg(QStringLiteral("body does not decrypt")));
            return packet;
        }
        text = decrypted;
    }
    if (!text.isEmpty() && text.isValidUtf8()) *plain = text;
    return packet;
}

void NBPacket::setCutBody(QByteArrayView plain) {
    if (plain.startsWith("\xEF\xBB\xBF")) {
        // Text and bytes made together (the text keeps the leading marks).
        const QByteArray utf8 = plain.toByteArray();
        auto text = decodeUtf8(utf8);
        if (text) setMessageText(*text, utf8);
        return;
    }
    // Valid UTF-8 without a byte-order mark, so its text is never empty.
    m_messageLength = std::uint32_t(m_headerLength) + std::uint32_t(plain.size());
    m_body = BodyRef(std::make_shared<Body>());
    m_body->utf8 = plain.toByteArray();
}

std::shared_ptr<NBPacket> NBPacket::packetWithData(QByteArrayView data, const QByteArray& key) {
    QByteArrayView plain;
    auto packet = cut(std::make_shared<NBPacket>(), data, key, &plain);
    if (packet && !plain.isEmpty()) packet->setCutBody(plain);
    return packet;
}

QList<std::shared_ptr<NBPacket>> NBPacket::parsePacketFromData(const QByteArray& data) {
    QList<std::shared_ptr<NBPacket>> packets;
    const QByteArray key = NBCipher::key();
    qsizetype offset = 0;
    while (data.size() - offset >= kHeaderLength) {
        const std::uint32_t length = readUInt32(data, offset);
        if (length < std::uint32_t(kHeaderLength) || std::uint64_t(length) > std::uint64_t(data.size() - offset))
            break;
        if (auto packet = packetWithData(QByteArrayView(data).sliced(offset, qsizetype(length)), key))
            packets.append(packet);
        offset += qsizetype(length);
    }
    return packets;
}

struct NBPacket::Arena::Block {
    static constexpr int kBodies = 32;
    static constexpr qsizetype kTextBytes = 8192;
    // Longer texts get an allocation of their own, so a packet that is kept
    // keeps no more than one block of short ones alive.
    static constexpr qsizetype kLongText = 1024;
    // Room for the packets themselves (each with its reference counts).
    static constexpr int kPackets = 32;
    static constexpr std::size_t kPacketBytes = kPackets * 128;

    Block() {}   // the storage is left as it is: only what is used is made
    ~Block() {
        for (int i = 0; i < bodies; ++i) std::destroy_at(body(i));
    }
    Body* body(int i) { return std::launder(reinterpret_cast<Body*>(bodyStorage[i])); }
    bool fits(qsizetype textSize) const { return bodies < kBodies && textSize <= kTextBytes - textUsed; }

    // Room for one packet, or null when the block has none left.
    void* takePacket(std::size_t size, std::size_t align) {
        const std::size_t at = (packetUsed + align - 1) / align * align;
        if (packets >= kPackets || at + size > kPacketBytes) return nullptr;
        packetUsed = at + size;
        ++packets;
        return packetStorage + at;
    }
    bool holdsPacket(const void* p) const {
        const auto* bytes = static_cast<const unsigned char*>(p);
        return bytes >= packetStorage && bytes < packetStorage + kPacketBytes;
    }
    bool hasPacketRoom() const { return packets < kPackets && packetUsed + 128 <= kPacketBytes; }

    int bodies = 0;
    qsizetype textUsed = 0;
    int packets = 0;
    std::size_t packetUsed = 0;
    alignas(Body) unsigned char bodyStorage[kBodies][sizeof(Body)];
    alignas(std::max_align_t) unsigned char packetStorage[kPacketBytes];
    char text[kTextBytes];
};

namespace {

// Places a packet (with its reference counts) in a block, which it keeps
// alive until the packet's memory is given back; what does not fit goes to
// the heap. Room is taken on the thread that makes packets only; it is given
// back, from any thread, with the block.
template <class T>
struct BlockAllocator {
    using value_type = T;
    using Block = NBPacket::Arena::Block;

    explicit BlockAllocator(std::shared_ptr<Block> b) : block(std::move(b)) {}
    template <class U>
    BlockAllocator(const BlockAllocator<U>& other) : block(other.block) {}

    T* allocate(std::size_t n) {
        if (void* p = block->takePacket(n * sizeof(T), alignof(T))) return static_cast<T*>(p);
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) {
        if (!block->holdsPacket(p)) ::operator delete(p);
    }
    template <class U>
    bool operator==(const BlockAllocator<U>& other) const { return block == other.block; }

    std::shared_ptr<Block> block;
};

} // namespace

NBPacket::Arena::Arena() = default;
NBPacket::Arena::~Arena() = default;

std::shared_ptr<NBPacket> NBPacket::Arena::packetWithData(QByteArrayView data, const QByteArray& key) {
    if (!m_block || !m_block->hasPacketRoom()) m_block = std::make_shared<Block>();
    QByteArrayView plain;
    auto packet = cut(std::allocate_shared<NBPacket>(BlockAllocator<NBPacket>(m_block)), data, key, &plain);
    if (!packet || plain.isEmpty()) return packet;
    if (plain.size() > Block::kLongText || plain.startsWith("\xEF\xBB\xBF")) {
        packet->setCutBody(plain);
        return packet;
    }
    if (!m_block || !m_block->fits(plain.size())) m_block = std::make_shared<Block>();
    Block& block = *m_block;
    char* text = block.text + block.textUsed;
    std::memcpy(text, plain.data(), size_t(plain.size()));
    block.textUsed += plain.size();
    Body* body = std::construct_at(reinterpret_cast<Body*>(block.bodyStorage[block.bodies]));
    ++block.bodies;
    body->utf8 = QByteArray::fromRawData(text, plain.size());
    packet->m_messageLength = std::uint32_t(packet->m_headerLength) + std::uint32_t(plain.size());
    packet->m_body = BodyRef(std::shared_ptr<Body>(m_block, body));
    return packet;
}

void NBPacket::clearBody() { m_body.reset(); }

const QString& NBPacket::message() const {
    static const QString none;
    if (!m_body) return none;
    Body* body = m_body.get();
    body->once(body->decoded, [body] { body->text = decodeUtf8(body->utf8).value_or(QString()); });
    return body->text;
}

const NBPacket::Body* NBPacket::readBody() const {
    if (!m_body) return nullptr;
    Body* body = m_body.get();
    body->once(body->read, [body] {
        kit::json::ParseError error;
        auto parsed = kit::json::parse(body->utf8, &error);
        if (!parsed) {
            nb::debugLog([&] { return QStringLiteral("Error: %1").arg(error.message); });
            return;
        }
        if (kit::isMap(*parsed)) body->dict = parsed->toMap();
        else if (kit::isList(*parsed)) body->array = parsed->toList();
    });
    return body;
}

const std::optional<QVariantMap>& NBPacket::messageDict() const {
    static const std::optional<QVariantMap> none;
    const Body* body = readBody();
    return body ? body->dict : none;
}

const std::optional<QVariantList>& NBPacket::messageArray() const {
    static const std::optional<QVariantList> none;
    const Body* body = readBody();
    return body ? body->array : none;
}

void NBPacket::setMessage(const QString& text) {
    if (text.isEmpty()) {
        clearBody();
        return;
    }
    setMessageText(text, text.toUtf8());
}

void NBPacket::setMessageText(const QString& text, const QByteArray& utf8) {
    if (text.isEmpty()) {
        clearBody();
        return;
    }
    m_messageLength = std::uint32_t(m_headerLength) + std::uint32_t(utf8.size());
    m_body = BodyRef(std::make_shared<Body>());
    m_body->utf8 = utf8;
    m_body->text = text;
    m_body->decoded.store(true, std::memory_order_relaxed);
}

void NBPacket::setMessageDict(const std::optional<QVariantMap>& dict) {
    if (!dict) {
        clearBody();
        return;
    }
    const QByteArray json = kit::json::serialize(*dict);
    m_messageLength = std::uint32_t(m_headerLength) + std::uint32_t(json.size());
    m_body = BodyRef(std::make_shared<Body>());
    m_body->utf8 = json;
    m_body->dict = *dict;
    m_body->read.store(true, std::memory_order_relaxed);
}

void NBPacket::setMessageArray(const std::optional<QVariantList>& array) {
    if (!array) {
        clearBody();
        return;
    }
    const QByteArray json = kit::json::serialize(*array);
    m_messageLength = std::uint32_t(m_headerLength) + std::uint32_t(json.size());
    m_body = BodyRef(std::make_shared<Body>());
    m_body->utf8 = json;
    m_body->array = *array;
    m_body->read.store(true, std::memory_order_relaxed);
}

QByteArray NBPacket::streamData() const {
    QByteArray body;
    if (!message().isEmpty()) {
        body = message().toUtf8();
        if (m_encryptType == NBEncryptTypeAES) {
            if (auto cipher = NBCipher::encrypt(body, NBCipher::key())) body = NBCipher::base64Encode(*cipher);
        }
    }
    QByteArray out = headerBytes(std::uint32_t(kHeaderLength) + std::uint32_t(body.size()));
    out.append(body);
    return out;
}

QString NBPacket::description() const {
    return QStringLiteral("%1\n[message]: %2\n").arg(NBHeader::description(), message());
}
