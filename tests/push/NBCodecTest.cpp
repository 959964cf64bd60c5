// Frame codec: header, packet bodies (plain and encrypted), beats, factory.

#include "push/NBBeat.h"
#include "push/NBCipher.h"
#include "push/NBHeader.h"
#include "push/NBPacket.h"
#include "push/NBPacketFactory.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Json.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a mistyped digit raises no
// error; it shifts the bytes after it and the comparison that uses the frame fails.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Cipher calls below receive these 32 characters as they stand, not the bytes they would spell as
// hex. A key of 31 bytes is expected to fail further down, so a replacement must keep the length.
const char* kKey = "5d2e9a0c71b3f84e6a09c2d7b15e3f8a";

// NBPacket::packetWithData takes no key, so encrypted frames depend on the setting written before
// each test. It must match kKey, because some bodies are enciphered with kKey directly and then
// read through a packet.
class NBCodecTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Settings::set(QStringLiteral("pushAESKey"), QString::fromLatin1(kKey)); }
};

} // namespace

// Pins the byte layout, numbers big-endian: total length (4 bytes), header length (2), protocol
// version (2), message type (2), message id (4), flags (1). That makes the 15-byte header; the
// body follows it.
TEST_F(NBCodecTest, WritesTheReferenceFrames) {
    // An acknowledgement is a bare header of type 1. The id 100001 appears as 00 01 86 A1, and the
    // last byte, 0x20, marks an answer.
    auto ack = NBHeader::ackPacket();
    ack->setMessageId(100001);
    EXPECT_EQ(ack->streamData(), hex("00 00 00 0F 00 0F 00 01 00 01 00 01 86 A1 20"));
    EXPECT_TRUE(ack->isAck());

    // A beat has no header fields: it is four bytes holding the number 4, which is also its own
    // length.
    EXPECT_EQ(NBBeat::beatPacket()->streamData(), hex("00 00 00 04"));

    auto login = NBPacketFactory::loginPacket();
    login->setMessageId(100001);
    // The dictionary is written with sorted keys; the body text is what counts.
    login->setMessage(QStringLiteral(R"({"token":"T0K","jid":"42/u_xtr_hxzwzza_neenjxrz"})"));
    // The total counts header and body together: 15 + 49 = 64, written 0x40.
    EXPECT_EQ(login->streamData(), hex("00 00 00 40 00 0F 00 01 03 E8 00 01 86 A1 00") +
                                       QByteArray(R"({"token":"T0K","jid":"42/u_xtr_hxzwzza_neenjxrz"})"));

    auto logout = NBPacketFactory::exitLoginPacket();
    logout->setMessageId(100002);
    // Without a body the total equals the header length, 0x0F, and the frame ends with the flags
    // byte.
    EXPECT_EQ(logout->streamData(), hex("00 00 00 0F 00 0F 00 01 03 EA 00 01 86 A2 00"));

    auto page = NBPacketFactory::systemOfflineMessagePagePacket();
    page->setMessageId(900001);
    // The body becomes {"endId":3,"startId":1}, 23 bytes, so the total below is 15 + 23 = 38, or
    // 0x26.
    page->setMessageDict(QVariantMap{{"startId", 1}, {"endId", 3}});
    // Keys come out sorted: endId before startId; same length either way.
    EXPECT_EQ(page->streamData().left(15), hex("00 00 00 26 00 0F 00 01 23 2D 00 0D BB A1 00"));
}

TEST_F(NBCodecTest, ReadsTheReferenceFrames) {
    // Ten body bytes spell {"f":true}, hence the total 0x19 = 25. The flags byte 0x20 makes this
    // an answer with a plain body.
    auto answer = NBPacket::packetWithData(hex("00 00 00 19 00 0F 00 01 03 E8 00 01 86 A1 20 7B 22 66 22 3A 74 72 75 65 7D"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->messageType(), 1000);
    EXPECT_EQ(answer->messageId(), 100001u);
    EXPECT_EQ(answer->qaType(), NBPacketTypeA);
    ASSERT_TRUE(answer->messageDict());
    EXPECT_EQ(answer->messageDict()->value("f"), QVariant(true));

    // Flags 0x30 combine answer (0x20) and AES (0x10). The length counts the Base64 text as sent,
    // 15 + 24 = 39 = 0x27, not the ten bytes that come out after decryption.
    auto encrypted = NBPacket::packetWithData(hex("00 00 00 27 00 0F 00 01 03 E8 00 01 86 A1 30") +
                                              QByteArray("3+z8J5ZLIBpUDnjcepm9Fw=="));
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(encrypted->encryptType(), NBEncryptTypeAES);
    EXPECT_EQ(encrypted->message(), QStringLiteral(R"({"f":true})"));

    auto kick = NBPacket::packetWithData(hex("00 00 00 0F 00 0F 00 01 03 ED 00 0F 42 41 00"));
    ASSERT_TRUE(kick);
    EXPECT_EQ(kick->messageType(), 1005);
    EXPECT_EQ(kick->messageId(), 1000001u);
    EXPECT_FALSE(kick->hasMessage());
    // With no body both views are absent, which differs from a dictionary that is present but
    // empty.
    EXPECT_FALSE(kick->messageDict());
    EXPECT_FALSE(kick->messageArray());

    const QByteArray body = R"({"module":"moss_tower_push_surgery_msg","context":{"title":"t","message":"m","time":"1434067200000"},"ts":1,"date":1434067200000})";
    // Guards the hand-written length in the next frame: 15 + 129 = 144 = 0x90. If the body text is
    // edited, this stops the test before a misleading parse failure.
    ASSERT_EQ(body.size(), 129);
    auto push = NBPacket::packetWithData(hex("00 00 00 90 00 0F 00 01 17 71 00 0F 42 42 40") + body);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->qosLevel(), NBQosLevel1);
    ASSERT_TRUE(push->messageDict());
    EXPECT_EQ(push->messageDict()->value("date").toLongLong(), 1434067200000LL);
}

// The flags byte holds three fields: 0xC0 for the quality level, 0x20 for question or answer, 0x1E
// for encryption. For example 0x5E is 0x40 + 0x1E: level 1, a question, encryption value 0x1E.
TEST_F(NBCodecTest, SplitsTheFlagsByte) {
    struct Case { std::uint8_t flags, qos, qa, enc; };
    for (auto c : {Case{0xE1, 0xC0, 0x20, 0x00}, Case{0x5E, 0x40, 0x00, 0x1E}, Case{0x30, 0x00, 0x20, 0x10},
                   Case{0x80, 0x80, 0x00, 0x00}}) {
        QByteArray frame = hex("00 00 00 0F 00 0F 00 01 00 64 00 00 00 01 00");
        // Offset 14 is the last header byte. The frame is built with zero there and patched, so
        // the cases differ in nothing but their flags.
        frame[14] = char(c.flags);
        auto header = NBHeader::headerWithData(frame);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->qosLevel(), c.qos) << int(c.flags);
        EXPECT_EQ(header->qaType(), c.qa) << int(c.flags);
        EXPECT_EQ(header->encryptType(), c.enc) << int(c.flags);
        // Written back, bit 0 is dropped.
        EXPECT_EQ(std::uint8_t(header->streamData()[14]), c.flags & 0xFE);
    }
    // An encryptType other than 0x10 is read as a plain body.
    auto packet = NBPacket::packetWithData(hex("00 00 00 11 00 0F 00 01 00 64 00 00 00 01 5E") + "{}");
    ASSERT_TRUE(packet);
    ASSERT_TRUE(packet->messageDict());
    // The body {} has to give a present, empty dictionary, so the assertion before this one is
    // needed before the dereference.
    EXPECT_TRUE(packet->messageDict()->isEmpty());
}

TEST_F(NBCodecTest, ReadsBodiesOfEveryKind) {
    const QByteArray head = hex("00 00 00 00 00 0F 00 01 00 64 00 00 00 01 00");
    // Builds a frame whose two length fields agree with its content. Header bytes beyond the
    // standard 15 are filled with 'x'; headerLength must therefore be at least 15. A body of 7
    // bytes with headerLength 20 gives a total of 27.
    auto frame = [&](const QByteArray& body, std::uint16_t headerLength = 15) {
        QByteArray f = head;
        const std::uint32_t total = std::uint32_t(headerLength) + std::uint32_t(body.size());
        f[0] = char(total >> 24); f[1] = char(total >> 16); f[2] = char(total >> 8); f[3] = char(total);
        f[4] = char(headerLength >> 8); f[5] = char(headerLength);
        f.append(QByteArray(headerLength - 15, 'x'));
        return f + body;
    };

    auto array = NBPacket::packetWithData(frame("[1,2]"));
    ASSERT_TRUE(array && array->messageArray());
    EXPECT_EQ(array->messageArray()->size(), 2);
    EXPECT_FALSE(array->messageDict());

    // The body starts where the frame's own headerLength says.
    auto skipped = NBPacket::packetWithData(frame(R"({"a":1})", 20));
    // Five filler bytes precede this body. A reader that assumed a 15-byte header would meet
    // "xxxxx" first and find no JSON.
    ASSERT_TRUE(skipped && skipped->messageDict());
    EXPECT_EQ(skipped->messageDict()->value("a").toInt(), 1);

    auto notJson = NBPacket::packetWithData(frame("hello"));
    ASSERT_TRUE(notJson);
    // Text that is not JSON is still a message; just the dictionary and array views are missing.
    EXPECT_EQ(notJson->message(), QStringLiteral("hello"));
    EXPECT_FALSE(notJson->messageDict());
    EXPECT_FALSE(notJson->messageArray());

    // The byte 0xFF cannot occur in UTF-8, so no text can be made. The packet itself survives and
    // its header stays usable.
    auto notUtf8 = NBPacket::packetWithData(frame(QByteArray("\xff\xfe{}", 4)));
    ASSERT_TRUE(notUtf8);
    EXPECT_FALSE(notUtf8->hasMessage());

    // headerLength beyond messageLength: no packet.
    QByteArray bad = hex("00 00 00 10 00 20 00 01 00 64 00 00 00 01 00") + "x";
    // The frame claims 16 bytes in total but a header of 32, so no body position exists. The next
    // input, six bytes, is too short to hold a header at all.
    EXPECT_FALSE(NBPacket::packetWithData(bad));
    EXPECT_FALSE(NBPacket::packetWithData(hex("00 00 00 0F 00 0F")));
    // Fewer bytes than messageLength: the header without body.
    auto cut = NBPacket::packetWithData(hex("00 00 00 20 00 0F 00 01 00 64 00 00 00 01 00") + "{}");
    // The header announces 32 bytes and 17 are there. The two body bytes present are not handed
    // out as a partial message.
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->hasMessage());

    // Encrypted bodies that do not decrypt leave the packet without body.
    QByteArray enc = frame("AAAAAAAAAAAAAAAAAAAAAA==");
    // Turns the plain frame into an encrypted one without touching its length. The body is
    // well-formed Base64 for one 16-byte block, so it is decryption that rejects it.
    enc[14] = char(0x10);
    auto undecryptable = NBPacket::packetWithData(enc);
    ASSERT_TRUE(undecryptable);
    EXPECT_FALSE(undecryptable->hasMessage());
}

// A body can be set as text, dictionary or array. Each setter must replace the views left by the
// one before and bring messageLength up to date; here 15 + 7 = 22.
TEST_F(NBCodecTest, BodySettersKeepTheViewsAndLengthInStep) {
    NBPacket packet;
    packet.setMessageDict(QVariantMap{{"a", 1}});
    EXPECT_EQ(packet.message(), QStringLiteral(R"({"a":1})"));
    EXPECT_EQ(packet.messageLength(), 22u);
    EXPECT_TRUE(packet.messageDict());
    EXPECT_FALSE(packet.messageArray());

    // A null text removes the body and its views but leaves messageLength at 22. Code that clears
    // a body cannot read the new size from that field.
    packet.setMessage(QString());
    EXPECT_FALSE(packet.hasMessage());
    EXPECT_FALSE(packet.messageDict());
    EXPECT_EQ(packet.messageLength(), 22u);

    NBPacket list;
    list.setMessageArray(QVariantList{1, "é"});
    // The length counts UTF-8 bytes, not characters: é takes two, so this array text has 7
    // characters but 8 bytes and the total is 23.
    EXPECT_EQ(list.messageLength(), 15u + QByteArray(R"([1,"é"])").size());
    EXPECT_TRUE(list.messageArray());
    EXPECT_FALSE(list.messageDict());

    list.setMessage(QStringLiteral(R"({"x":[]})"));
    EXPECT_TRUE(list.messageDict());
    EXPECT_FALSE(list.messageArray());
}

TEST_F(NBCodecTest, ABodyOpeningWithByteOrderMarksIsWrittenAsItWasRead) {
    // Read, written and read again, plain and encrypted, through both readers:
    // every leading U+FEFF stays, however many there are.
    const QString mark(QChar(0xFEFF));
    // The cases cover marks before JSON, marks with nothing after them, and a mark at the end of
    // the text as well as at the start.
    for (const QString& text : {mark + mark + QStringLiteral("{\"a\":1}"), mark + mark, mark, mark + QStringLiteral("x") + mark}) {
        for (const bool encrypted : {false, true}) {
            SCOPED_TRACE(text.size());
            SCOPED_TRACE(encrypted);
            NBPacket packet;
            packet.setMessageType(6001);
            if (encrypted) packet.setEncryptType(NBEncryptTypeAES);
            packet.setMessage(text);
            QByteArray bytes = packet.streamData();
            NBPacket::Arena arena;
            for (int round = 0; round < 3; ++round) {
                // Rounds 0 and 2 use the plain reader and round 1 the arena. Each round reads what
                // the previous one wrote, so a mark lost by either reader shows up in the text.
                auto read = round % 2 ? arena.packetWithData(bytes, NBCipher::key()) : NBPacket::packetWithData(bytes);
                ASSERT_TRUE(read);
                EXPECT_EQ(read->message(), text) << round;
                const QByteArray again = read->streamData();
                // Byte equality is asked of plain frames; encrypted ones are held to the same text
                // after decryption.
                if (!encrypted) { EXPECT_EQ(again, bytes) << round; }
                bytes = again;
            }
        }
    }
}

TEST_F(NBCodecTest, EncryptedFramesRoundTrip) {
    auto packet = NBPacketFactory::loginPacket();
    packet->setEncryptType(NBEncryptTypeAES);
    packet->setMessageDict(QVariantMap{{"f", true}});
    const QByteArray bytes = packet->streamData();
    EXPECT_EQ(bytes.mid(15), QByteArray("3+z8J5ZLIBpUDnjcepm9Fw=="));
    // The length field has to include the Base64 text: 15 + 24 = 39. Computing it from the ten
    // plain bytes would give 25 and cut the frame short for a reader.
    EXPECT_EQ(NBHeader::readUInt32(bytes, 0), std::uint32_t(bytes.size()));
    auto back = NBPacket::packetWithData(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->message(), QStringLiteral(R"({"f":true})"));
}

TEST_F(NBCodecTest, CipherKeepsNoStateBetweenKeysOrAfterAFailure) {
    const QByteArray keyA(kKey);
    // Swapping one digit for another keeps the key at 32 bytes, so a failure with it comes from
    // the wrong key and not from a wrong length.
    const QByteArray keyB = QByteArray(kKey).replace('5', '6');
    const QByteArray plain = R"({"title":"就诊提醒","n":1})";
    const QByteArray cipherA = *NBCipher::encrypt(plain, keyA);
    const QByteArray cipherB = *NBCipher::encrypt(plain, keyB);
    EXPECT_NE(cipherA, cipherB);
    // Alternating keys and directions, with failures in between: each call
    // answers as if it were the first.
    struct Step {
        QByteArray cipher;
        QByteArray key;
        bool decrypts;
    };
    // The plain text is 30 bytes, so its cipher is two blocks. Cutting it to 16 bytes leaves a
    // first block that ends inside the title, with 0x8A where the padding count should be, so
    // decryption has to refuse it.
    const QList<Step> steps = {
        {cipherA, keyA, true},  {cipherB, keyB, true},           {cipherA, keyA, true},
        {cipherB, keyA, false}, {cipherA, keyA, true},           {cipherA.left(16), keyA, false},
        {cipherA, keyA, true},  {cipherA, QByteArray(31, 'k'), false}, {cipherB, keyB, true},
    };
    for (int i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const auto out = NBCipher::decrypt(steps[i].cipher, steps[i].key);
        if (steps[i].decrypts) {
            ASSERT_TRUE(out);
            EXPECT_EQ(*out, plain);
        } else {
            // A wrong key can by chance produce bytes that end in valid padding. The test
            // therefore accepts no result or a different text, but never the original.
            EXPECT_TRUE(!out || *out != plain);
        }
        // Encrypting after each decryption, failed ones included, shows that the two directions
        // leave nothing behind for each other.
        EXPECT_EQ(*NBCipher::encrypt(plain, keyA), cipherA);
    }
}

TEST_F(NBCodecTest, DecryptionChecksEveryPaddingByte) {
    // Each block enciphered on its own (ECB), so the plain blocks below are
    // what decryption meets, padding included.
    auto blocks = [](const QByteArray& plain) {
        QByteArray out;
        // Encrypting a full 16-byte piece adds a second block of padding; left(16) drops it.
        // Inputs must be multiples of 16, or the cipher would pad the last piece itself and change
        // the case.
        for (qsizetype at = 0; at < plain.size(); at += 16) out += NBCipher::encrypt(plain.mid(at, 16), kKey)->left(16);
        return out;
    };
    struct Case {
        const char* name;
        QByteArray plain;
        // No value means decryption failed; an empty array means it succeeded and the text has no
        // bytes.
        std::optional<QByteArray> decrypted;
    };
    const QByteArray a13(13, 'a');
    // The last byte gives the number of padding bytes, 1 to 16, and that many bytes must all hold
    // it. In 02 03 03 the count is 3 but the first of the three is 2, so the block is refused.
    const QList<Case> cases = {
        {"two bytes of padding", a13 + "a\x02\x02", a13 + "a"},
        {"a whole block of padding", QByteArray(16, '\x10'), QByteArray("")},
        {"two blocks, one byte of padding", QByteArray(16, 'b') + a13 + "ab\x01", QByteArray(16, 'b') + a13 + "ab"},
        {"padding value zero", a13 + "ab" + QByteArray(1, '\0'), std::nullopt},
        {"padding value above a block", a13 + "ab\x11", std::nullopt},
        {"padding bytes that differ", a13 + "\x02\x03\x03", std::nullopt},
        {"padding wrong in the last of two blocks", QByteArray(16, '\x10') + a13 + "ab\x11", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NBCipher::decrypt(blocks(c.plain), kKey), c.decrypted);
        // A good body after the failure still decrypts.
        EXPECT_EQ(NBCipher::decrypt(*NBCipher::encrypt("{}", kKey), kKey), QByteArray("{}"));
    }

    // A frame whose body decrypts to nothing, or to bytes that are not
    // UTF-8, has no message.
    for (const QByteArray& plain : {QByteArray(), QByteArray("\xff\xfe{}")}) {
        NBPacket frame;
        frame.setMessageId(3);
        // Starts from a bare 15-byte header with zero flags, so the encrypted body can be attached
        // by hand without going through the text setters.
        QByteArray bytes = frame.streamData();
        const QByteArray body = NBCipher::base64Encode(*NBCipher::encrypt(plain, kKey));
        bytes[14] = char(NBEncryptTypeAES);
        bytes += body;
        // Patches just the low length byte, after the body is appended. Both bodies fit one cipher
        // block, 24 Base64 characters, so the total is 39; a total above 255 would need the higher
        // bytes too.
        bytes[3] = char(bytes.size());
        auto packet = NBPacket::packetWithData(bytes);
        ASSERT_TRUE(packet);
        EXPECT_FALSE(packet->hasMessage());
        // The text has to be null, not merely empty, so that callers can tell a missing message
        // apart.
        EXPECT_TRUE(packet->message().isNull());
    }
}

TEST_F(NBCodecTest, Base64DecodingIsStrict) {
    struct Case {
        const char* text;
        std::optional<QByteArray> decoded;
    };
    // Four characters make three bytes, less one for each '=': "aGk=" gives two. Empty input
    // counts as a failure. QByteArray::fromBase64 skips foreign characters by default, which would
    // let several of the refused cases through.
    const QList<Case> cases = {
        {"aGk=", QByteArray("hi")},
        {"aGVsbG8h", QByteArray("hello!")},
        {"aA==", QByteArray("h")},
        {"AAAA", QByteArray(3, '\0')},
        {"", std::nullopt},
        {"aGk", std::nullopt},          // not whole groups
        {"aG=k", std::nullopt},         // padding inside
        {"a===", std::nullopt},         // too much padding
        {"aGk-", std::nullopt},         // URL alphabet
        {"aG k", std::nullopt},         // space
        {"aGk=aGk=", std::nullopt},     // padding before the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NBCipher::base64Decode(QByteArray(c.text)), c.decoded);
    }
}

TEST_F(NBCodecTest, AReceivedBodyIsReadOnceWhicheverThreadAsksFirst) {
    NBPacket plain;
    plain.setMessage(QStringLiteral(R"({"id":7,"list":[1,2]})"));
    auto packet = NBPacket::packetWithData(plain.streamData());
    ASSERT_TRUE(packet);
    // The copy is made before anything reads the body, so the first reading, whichever object it
    // starts from, has to reach both.
    const NBPacket copy = *packet;   // copies share the reading
    std::vector<std::thread> readers;
    std::atomic<int> seen{0};
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&, i] {
            const NBPacket& p = i % 2 ? copy : *packet;
            // Worker threads count successes instead of asserting, and the total is checked after
            // they have been joined. Odd threads use the copy, even ones the original.
            if (p.messageDict() && p.messageDict()->value("id").toInt() == 7 && !p.messageArray()) ++seen;
        });
    for (auto& t : readers) t.join();
    EXPECT_EQ(seen.load(), 4);
    // Equal addresses prove that both packets return one shared dictionary, not two equal ones.
    EXPECT_EQ(&packet->messageDict(), &copy.messageDict());
}

TEST_F(NBCodecTest, BeatsAreOnlyTheValueFour) {
    EXPECT_TRUE(NBBeat::isBeatData(hex("00 00 00 04")));
    EXPECT_FALSE(NBBeat::isBeatData(hex("00 00 00 05")));
    EXPECT_FALSE(NBBeat::isBeatData(hex("00 00 04")));
    // The value 0x0104 is 260. Four bytes are enough to make a beat object, but it passes as a
    // beat only when the value is 4; two bytes make no object.
    auto other = NBBeat::beatWithData(hex("00 00 01 04"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(NBBeat::isBeatPacket(*other));
    EXPECT_FALSE(NBBeat::beatWithData(hex("00 04")));
}

TEST_F(NBCodecTest, SplitsABlockIntoWholeFrames) {
    auto a = NBPacketFactory::loginPacket();
    a->setMessageId(100001);
    a->setMessageDict(QVariantMap{{"token", "x"}});
    auto b = NBPacketFactory::exitLoginPacket();
    b->setMessageId(100002);
    // The three trailing bytes cannot hold a length field, so they yield no third packet and do
    // not spoil the two before them.
    const QByteArray block = a->streamData() + b->streamData() + QByteArray("\0\0\0", 3);
    auto packets = NBPacket::parsePacketFromData(block);
    ASSERT_EQ(packets.size(), 2);
    EXPECT_EQ(packets[0]->messageId(), 100001u);
    EXPECT_EQ(packets[1]->messageId(), 100002u);
    // A length of zero cannot move a parser to the next frame; it has to stop here with an empty
    // list.
    EXPECT_TRUE(NBPacket::parsePacketFromData(QByteArray(10, '\0')).isEmpty());
}

TEST_F(NBCodecTest, FactoryPresetsTypesAndFlags) {
    struct Case { std::shared_ptr<NBPacket> packet; std::uint16_t type; std::uint8_t qa, qos; };
    for (const auto& c : {Case{NBPacketFactory::loginPacket(), 1000, 0, 0},
                          Case{NBPacketFactory::sendMsgPacket(), 2000, 0, 0x40},
                          Case{NBPacketFactory::sendGroupMsgPacket(), 4004, 0, 0x40},
                          Case{NBPacketFactory::queryAllGroupResponsePacket(), 3020, 0x20, 0},
                          Case{NBPacketFactory::systemOfflineMessagePagePacket(), 9005, 0, 0},
                          Case{NBPacketFactory::systemOfflineMessagePageRespPacket(), 9006, 0x20, 0}}) {
        // Requests carry question flags and the two responses 0x20; the two message-sending
        // packets ask for level 1, 0x40.
        EXPECT_EQ(c.packet->messageType(), c.type);
        EXPECT_EQ(c.packet->qaType(), c.qa);
        EXPECT_EQ(c.packet->qosLevel(), c.qos);
        EXPECT_EQ(c.packet->headerLength(), 15);
        EXPECT_EQ(c.packet->protocolVersion(), 1);
    }
}

TEST_F(NBCodecTest, AnArenaMakesTheSamePacketsAndTheyOutliveIt) {
    // Bodies of mixed sizes (around the point where a text gets its own
    // allocation, and enough of them to fill several shared blocks), plain
    // and encrypted, with and without a byte-order mark, and bodies that
    // make no text.
    struct Case {
        QByteArray text;
        bool encrypted;
    };
    QList<Case> cases;
    // The values sit on both sides of 16 and 1024 bytes, and 8000 and 9000 add large bodies.
    const QList<qsizetype> sizes = {1, 2, 15, 16, 17, 200, 1000, 1023, 1024, 1025, 3000, 8000, 9000};
    for (int round = 0; round < 6; ++round) {
        for (qsizetype size : sizes) {
            // The number makes texts of different rounds distinct. Filling mixes one-byte and
            // three-byte characters, so a text may pass its target slightly: for 1000 the loop
            // stops at 999 and the closing two characters make 1001.
            QByteArray text = QStringLiteral(R"({"n":%1,"s":")").arg(round * 100 + size).toUtf8();
            while (text.size() + 2 < size) text += (text.size() % 3) ? "x" : "诊";
            text += "\"}";
            // The JSON frame alone is longer than these sizes, so 1 and 2 become one-digit bodies,
            // which give a message but no dictionary or array.
            if (size < 8) text = QByteArray::number(size);   // short texts are JSON numbers
            cases.append({text, round % 2 == 1});
        }
        cases.append({"\xEF\xBB\xBF{\"bom\":1}", round % 2 == 0});
        cases.append({"\xEF\xBB\xBF", false});            // a mark and nothing else
        cases.append({QByteArray("\xff\xfe{}", 4), round % 2 == 0});
        cases.append({QByteArray(), false});
    }

    QList<QByteArray> frames;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        QByteArray body = c.text;
        // An empty body stays empty; encrypting it would produce a block of padding and so a
        // different case.
        if (c.encrypted && !body.isEmpty())
            body = NBCipher::base64Encode(*NBCipher::encrypt(body, NBCipher::key()));
        QByteArray frame;
        NBHeader::appendUInt32(frame, std::uint32_t(15 + body.size()));
        NBHeader::appendUInt16(frame, 15);
        NBHeader::appendUInt16(frame, 1);
        NBHeader::appendUInt16(frame, 6001);
        // The index serves as message id, so a packet can be matched to its frame after the lists
        // have been thinned out.
        NBHeader::appendUInt32(frame, std::uint32_t(i));
        frame.append(char(c.encrypted ? NBEncryptTypeAES : NBEncryptTypeNone));
        frames.append(frame + body);
    }

    QList<std::shared_ptr<NBPacket>> made;
    {
        NBPacket::Arena arena;
        const QByteArray key = NBCipher::key();
        // A frame whose header is longer than the frame makes no packet.
        QByteArray impossible;
        // Six bytes here and fourteen zeros make exactly the 20 bytes announced. The header length
        // of 40 is then the sole reason for refusal.
        NBHeader::appendUInt32(impossible, 20);
        NBHeader::appendUInt16(impossible, 40);
        impossible.append(QByteArray(14, '\0'));
        EXPECT_FALSE(NBPacket::packetWithData(impossible));
        EXPECT_FALSE(arena.packetWithData(impossible, key));
        for (const QByteArray& frame : frames) made.append(arena.packetWithData(frame, key));
    }
    // Only some are kept (and copies of some), so most blocks lose some of
    // their packets before the checks; a copy keeps what was read before
    // the packet it was made from went.
    QList<NBPacket> copies;
    // Indexes divisible by 3 are kept, those with remainder 1 survive as copies, the rest vanish.
    // Even ones are read first: copy 4 is made after reading, copy 1 before it, so both kinds
    // outlive their source.
    for (qsizetype i = 0; i < made.size(); ++i) {
        if (made[i] && i % 2 == 0) {
            made[i]->message();
            made[i]->messageDict();
        }
        if (i % 3 == 1) copies.append(*made[i]);
        if (i % 3 != 0) made[i].reset();
    }
    QList<std::shared_ptr<NBPacket>> kept = made;
    made.clear();

    qsizetype copyAt = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const auto expected = NBPacket::packetWithData(frames[i]);
        ASSERT_TRUE(expected);
        // Copies were appended in index order, so copyAt advances just for remainder 1. Moving
        // this expression or skipping an index earlier would pair copies with the wrong frames.
        const NBPacket* got = i % 3 == 0 ? kept[i].get() : i % 3 == 1 ? &copies[copyAt++] : nullptr;
        if (!got) continue;
        EXPECT_EQ(got->messageId(), std::uint32_t(i));
        EXPECT_EQ(got->messageLength(), expected->messageLength());
        EXPECT_EQ(got->hasMessage(), expected->hasMessage());
        EXPECT_EQ(got->message(), expected->message());
        EXPECT_EQ(got->messageDict(), expected->messageDict());
        EXPECT_EQ(got->messageArray(), expected->messageArray());
        EXPECT_EQ(got->streamData(), expected->streamData());
        // Compares with the source text as well, because two readers that erred in the same way
        // would still agree with each other.
        if (cases[i].text.startsWith("{\"n\"")) {
            ASSERT_TRUE(got->messageDict());
            EXPECT_EQ(got->message().toUtf8(), cases[i].text);
        }
    }
}
