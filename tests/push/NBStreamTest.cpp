// The stream's reader and writer over a scripted transport: frames cut out of
// any segmentation, beats, acknowledgements, and impossible lengths.

#include "FakeTransport.h"
#include "StreamRecorder.h"

#include "push/NBBeat.h"
#include "push/NBCipher.h"
#include "push/NBPacketFactory.h"
#include "push/NBQueuePool.h"

#include "kit/foundation/Bundle.h"
#include "kit/testing/Testing.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One thing the recorder should have seen. A beat is stored as {true, 0, {}} and expectDelivered
// then ignores id and message; otherwise both are compared with the delivered packet.
struct Expected {
    bool beat = false;
    std::uint32_t id = 0;
    // Decrypted text of the body. Empty when the frame has no body or one that cannot be turned
    // into text.
    QString message;
};

// Input bytes paired with the outcome they must produce. The makers append to all three lists in
// step, so events and acks follow the order of the frames in bytes.
struct Script {
    QByteArray bytes;
    QList<Expected> events;
    // One complete write for each frame whose qos bits are set, so a test compares the transport's
    // list of writes directly with this one.
    QList<QByteArray> acks;
};

// Builds a frame by hand, so that the reader is checked against explicit bytes. The fixed fields
// take 4+2+2+2+4+1 = 15 bytes, and the leading length counts itself, the header and the body: a
// 7-byte body gives 22. headerLength must be at least 15.
QByteArray frameBytes(std::uint16_t type, std::uint32_t id, std::uint8_t flags, const QByteArray& body,
                      std::uint16_t headerLength = 15) {
    QByteArray out;
    NBHeader::appendUInt32(out, std::uint32_t(headerLength + body.size()));
    NBHeader::appendUInt16(out, headerLength);
    NBHeader::appendUInt16(out, 1);
    NBHeader::appendUInt16(out, type);
    NBHeader::appendUInt32(out, id);
    out.append(char(flags));
    // A header longer than 15 is filled up with 0x7f bytes, five of them for a length of 20. A
    // reader that assumed a 15-byte header would take them for the start of the body.
    out.append(QByteArray(headerLength - 15, '\x7f'));
    return out + body;
}

QByteArray ackBytes(std::uint32_t id) {
    auto ack = NBHeader::ackPacket();
    ack->setMessageId(id);
    return ack->streamData();
}

// A stream of frames and beats of every kind, in a fixed pseudo-random order.
Script makeScript(unsigned seed, int items) {
    // The standard fixes the output of mt19937, and pick reduces it with a plain modulo, so a seed
    // gives the same script on each platform. Adding, removing or reordering a pick call changes
    // the rest of the script.
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    Script s;
    std::uint32_t id = 1000000;
    for (int i = 0; i < items; ++i) {
        if (pick(4) == 0) {
            // A beat is a bare length field whose value, 4, covers just itself.
            s.bytes += QByteArray::fromHex("00000004");
            s.events.append({true, 0, {}});
            continue;
        }
        // Gives 0x00, 0x40, 0x80 or 0xC0, the top two bits of the flags byte. The three non-zero
        // values call for an acknowledgement; the 0x20 bit drawn next does not affect that.
        const std::uint8_t qos = std::uint8_t(pick(4) << 6);
        const std::uint8_t qa = pick(2) ? 0x20 : 0x00;
        QString text;
        QByteArray body;
        switch (pick(4)) {
        case 0: break;
        // The Chinese text takes several bytes per character in UTF-8, so a cut can also fall
        // inside a character.
        case 1: text = QStringLiteral(R"({"n":%1,"s":"手术"})").arg(i); body = text.toUtf8(); break;
        case 2: text = QStringLiteral("[%1,2,3]").arg(i); body = text.toUtf8(); break;
        default: {
            NBPacket p;
            p.setEncryptType(NBEncryptTypeAES);
            text = QStringLiteral(R"({"enc":%1})").arg(i);
            p.setMessage(text);
            // Lets NBPacket encrypt the text, then drops its 15-byte header, because frameBytes
            // writes a header with its own id and flags.
            body = p.streamData().mid(15);
            break;
        }
        }
        // Flag 0x10 marks an encrypted body. The text prefix identifies that case, since the plain
        // texts start with {"n" or [; a new plain text starting with {"enc would be flagged
        // wrongly.
        const std::uint8_t enc = (!body.isEmpty() && text.startsWith(QStringLiteral("{\"enc"))) ? 0x10 : 0x00;
        const std::uint16_t headerLength = pick(5) == 0 ? 20 : 15;
        ++id;
        s.bytes += frameBytes(std::uint16_t(6000 + pick(3)), id, std::uint8_t(qos | qa | enc), body, headerLength);
        s.events.append({false, id, text});
        // Above 0x3F means that at least one of the two qos bits is set.
        if (qos > 0x3F) s.acks.append(ackBytes(id));
    }
    return s;
}

class NBStreamTest : public ::testing::Test {
protected:
    // Runs before each test body, so the key is in the settings before a script is built with
    // encrypted packets.
    void SetUp() override {
        kit::Settings::set(QStringLiteral("pushAESKey"), QStringLiteral("5df8a8a06d7fe8ebff46733c607260a0"));
    }

    // A stream connected over a fake transport, with a recorder attached.
    std::shared_ptr<NBStream> connectedStream(std::shared_ptr<FakeTransport::Shared>& fake,
                                              std::shared_ptr<StreamRecorder>& recorder) {
        // make fills in fake, the handle through which the test plays the network side and reads
        // what was written. The checks here are EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        auto stream = NBStream::createWithTransport(FakeTransport::make(fake));
        recorder = std::make_shared<StreamRecorder>();
        stream->addDelegate(recorder, &NBQueuePool::queue(QStringLiteral("test.recorder")));
        EXPECT_TRUE(stream->connectHost(QStringLiteral("push.test"), 7001));
        fakeConnected(*fake);
        kit::test::settle();
        EXPECT_TRUE(stream->isConnected());
        // Throws away the events of connecting, so a test's first take starts with what it caused
        // itself.
        recorder->take();
        return stream;
    }

    // The size check comes first because the loop indexes both lists by want. An ASSERT here
    // leaves just this helper, so callers have to look at HasFatalFailure themselves. The where
    // text tells which cut or seed failed.
    static void expectDelivered(const QList<StreamRecorder::Event>& got, const QList<Expected>& want,
                                const QString& where) {
        ASSERT_EQ(got.size(), want.size()) << where.toStdString();
        for (qsizetype i = 0; i < want.size(); ++i) {
            if (want[i].beat) {
                ASSERT_EQ(got[i].kind, StreamRecorder::Event::Beat) << where.toStdString() << " #" << i;
                EXPECT_EQ(got[i].data, QByteArray::fromHex("00000004"));
            } else {
                ASSERT_EQ(got[i].kind, StreamRecorder::Event::Packet) << where.toStdString() << " #" << i;
                EXPECT_EQ(got[i].packet->messageId(), want[i].id) << where.toStdString();
                EXPECT_EQ(got[i].packet->message(), want[i].message) << where.toStdString();
            }
        }
    }

    // Keeps beats and packets and drops the rest, such as Sent events from acknowledgements, whose
    // place among the deliveries these tests do not check. It empties the recorder, so the dropped
    // events cannot be fetched afterwards.
    static QList<StreamRecorder::Event> received(StreamRecorder& r) {
        QList<StreamRecorder::Event> out;
        for (auto& e : r.take())
            if (e.kind == StreamRecorder::Event::Beat || e.kind == StreamRecorder::Event::Packet) out.append(e);
        return out;
    }
};

} // namespace

TEST_F(NBStreamTest, DeliversTheSameFramesWhereverTheBytesAreCut) {
    const Script script = makeScript(7, 24);
    // Without a frame that wants an answer, the comparison of writes below would pass on two empty
    // lists.
    ASSERT_GT(script.acks.size(), 0);
    // Both ends are included: cut 0 and cut size each make one of the two reads empty. Each cut
    // gets a new stream, so nothing carries over from the one before.
    for (qsizetype cut = 0; cut <= script.bytes.size(); ++cut) {
        std::shared_ptr<FakeTransport::Shared> fake;
        std::shared_ptr<StreamRecorder> recorder;
        auto stream = connectedStream(fake, recorder);
        stream->receiveData(script.bytes.left(cut));
        stream->receiveData(script.bytes.mid(cut));
        kit::test::settle();
        expectDelivered(received(*recorder), script.events, QStringLiteral("cut at %1").arg(cut));
        EXPECT_EQ(fakeTakeWrites(*fake), script.acks) << "cut at " << cut;
        EXPECT_TRUE(stream->isReadStreamDataEmpty());
        // After a fatal failure in expectDelivered the remaining cuts would mostly repeat the same
        // message.
        if (HasFatalFailure()) return;
    }
}

TEST_F(NBStreamTest, DeliversFramesFedInRandomPieces) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const Script script = makeScript(seed, 40);
        // A separate generator for the piece sizes keeps the segmentation from disturbing the
        // script's own sequence.
        std::mt19937 rng(seed * 31);
        std::shared_ptr<FakeTransport::Shared> fake;
        std::shared_ptr<StreamRecorder> recorder;
        auto stream = connectedStream(fake, recorder);
        // Through the transport, as the socket would hand them over.
        for (qsizetype at = 0; at < script.bytes.size();) {
            // Pieces are 1 to 40 bytes, so one may end inside a length field or hold several beats
            // and frames. mid shortens the last piece at the end of the data.
            const qsizetype n = 1 + qsizetype(rng() % 40);
            fakeReceive(*fake, script.bytes.mid(at, n));
            at += n;
        }
        kit::test::settle();
        expectDelivered(received(*recorder), script.events, QStringLiteral("seed %1").arg(seed));
        EXPECT_EQ(fakeTakeWrites(*fake), script.acks);
        if (HasFatalFailure()) return;
    }
}

TEST_F(NBStreamTest, ImpossibleLengthsCloseTheConnectionAfterTheGoodFrames) {
    // Flags 0x40 request an acknowledgement, which is where the Sent event expected below comes
    // from.
    const QByteArray good = frameBytes(6001, 7, 0x40, R"({"a":1})");
    struct Case { const char* name; QByteArray bad; };
    // Lengths 7 and 0 are neither a beat (4) nor enough for a header (15). The last two cases
    // overwrite bytes 4 and 5, the header length, in a 17-byte frame: 3 is less than the fixed
    // fields, and 0x40 = 64 runs past the frame's end.
    const QList<Case> cases = {
        {"length below a header", QByteArray::fromHex("0000000700")},
        {"length zero", QByteArray::fromHex("00000000000f0001")},
        {"length above the ceiling", QByteArray::fromHex("7fffffff000f0001")},
        {"header length below 15", frameBytes(6001, 8, 0, "{}").replace(4, 2, QByteArray::fromHex("0003"))},
        {"header length above the frame", frameBytes(6001, 8, 0, "{}").replace(4, 2, QByteArray::fromHex("0040"))},
    };
    for (const auto& c : cases) {
        std::shared_ptr<FakeTransport::Shared> fake;
        std::shared_ptr<StreamRecorder> recorder;
        auto stream = connectedStream(fake, recorder);
        // What follows the bad frame must not be read as frames.
        stream->receiveData(good + c.bad + good);
        kit::test::settle();
        // Takes the raw events instead of using received, because the Sent and Disconnect events
        // and their order matter here.
        auto events = recorder->take();
        ASSERT_EQ(events.size(), 3) << c.name;   // the good frame, its ack written, the disconnect
        EXPECT_EQ(events[0].kind, StreamRecorder::Event::Packet) << c.name;
        EXPECT_EQ(events[1].kind, StreamRecorder::Event::Sent) << c.name;
        ASSERT_EQ(events[2].kind, StreamRecorder::Event::Disconnect) << c.name;
        ASSERT_TRUE(events[2].error) << c.name;
        EXPECT_EQ(events[2].error->code, NBError::kBadFrame) << c.name;
        EXPECT_FALSE(stream->isConnected());
        // The good frame after the bad one must be thrown away too, not kept for the next
        // connection.
        EXPECT_TRUE(stream->isReadStreamDataEmpty());
    }
}

TEST_F(NBStreamTest, SurvivesGarbage) {
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        std::shared_ptr<FakeTransport::Shared> fake;
        std::shared_ptr<StreamRecorder> recorder;
        auto stream = connectedStream(fake, recorder);
        // Between 0 and 299 bytes; an empty one feeds nothing at all.
        QByteArray junk(qsizetype(rng() % 300), '\0');
        for (auto& b : junk) b = char(rng());
        // Small lengths are likelier to look plausible.
        if (junk.size() > 4 && round % 2) junk[0] = junk[1] = 0;
        // Feeding goes on even if an earlier piece closed the stream, so receiveData must also
        // cope with bytes that come after the close.
        for (qsizetype at = 0; at < junk.size(); at += 7) stream->receiveData(junk.mid(at, 7));
        kit::test::settle();
        // Either the stream has closed, or it waits for more of a plausible frame.
        if (stream->isConnected()) {
            EXPECT_LT(stream->outAllStreamData().size(), qsizetype(NBStream::kMaxMessageLength));
        }
    }
}

TEST_F(NBStreamTest, HalfAFrameDoesNotSurviveTheConnection) {
    std::shared_ptr<FakeTransport::Shared> fake;
    std::shared_ptr<StreamRecorder> recorder;
    auto stream = connectedStream(fake, recorder);
    const QByteArray frame = frameBytes(6001, 9, 0, R"({"a":1})");
    // The frame is 22 bytes long. Ten bytes hold the length, header length and type but stop just
    // before the id. If they survived, the reader would wait for 12 more and take them from the
    // start of the next connection's frame.
    fakeReceive(*fake, frame.left(10));
    fakeDropped(*fake, NBError{7, QStringLiteral("reset")});
    kit::test::settle();
    EXPECT_TRUE(stream->isReadStreamDataEmpty());
    // Reconnects the same stream object, since a new one would start with an empty buffer anyway.
    ASSERT_TRUE(stream->connectHost(QStringLiteral("push.test"), 7001));
    fakeConnected(*fake);
    fakeReceive(*fake, frame);
    kit::test::settle();
    auto events = received(*recorder);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].packet->messageId(), 9u);
}

TEST_F(NBStreamTest, ConnectsAndWritesOnlyWhenItShould) {
    std::shared_ptr<FakeTransport::Shared> fake;
    auto stream = NBStream::createWithTransport(FakeTransport::make(fake));
    auto recorder = std::make_shared<StreamRecorder>();
    stream->addDelegate(recorder, &NBQueuePool::queue(QStringLiteral("test.recorder")));

    EXPECT_FALSE(stream->connectHost(QString(), 7001));
    EXPECT_FALSE(stream->connectHost(QStringLiteral("push.test"), 0));
    // With no earlier accepted connectHost there is no host to connect to. The zero request count
    // below shows that none of the three calls reached the transport.
    EXPECT_FALSE(stream->connect());
    EXPECT_EQ(fake->connectRequests, 0);

    ASSERT_TRUE(stream->connectHost(QStringLiteral("push.test"), 7001));
    EXPECT_TRUE(stream->isConnecting());
    EXPECT_FALSE(stream->connect());   // refused while connecting; state unchanged
    EXPECT_TRUE(stream->isConnecting());

    // A packet written before the connection is up is dropped, not queued: after fakeConnected the
    // beat is the sole write, and there is a single Sent event.
    stream->writePacket(NBPacketFactory::loginPacket());
    kit::test::settle();
    EXPECT_TRUE(fakeTakeWrites(*fake).isEmpty());
    EXPECT_TRUE(recorder->take().isEmpty());

    fakeConnected(*fake);
    kit::test::settle();
    stream->writePacket(NBBeat::beatPacket());
    kit::test::settle();
    EXPECT_EQ(fakeTakeWrites(*fake), QList<QByteArray>{QByteArray::fromHex("00000004")});
    auto events = recorder->take();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].kind, StreamRecorder::Event::Connect);
    EXPECT_EQ(events[1].kind, StreamRecorder::Event::Sent);

    stream->disconnect();
    kit::test::settle();
    events = recorder->take();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, StreamRecorder::Event::Disconnect);
    // A disconnect that was asked for carries no error, unlike the one after a bad frame.
    EXPECT_FALSE(events[0].error);
}

TEST_F(NBStreamTest, LongReadsReachEveryListenerInOrderAndABadBodyStopsNothing) {
    // Many more frames than one hand-over carries, with encrypted bodies of
    // every length (long ones before short ones), bodies that do not
    // decrypt, beats and frames that are answered.
    Script script;
    std::uint32_t id = 5000;
    // Each pass appends exactly one event, beat or packet, so an event's index equals i. The
    // checks on the "i" value at the end rely on this.
    for (int i = 0; i < 300; ++i) {
        if (i % 11 == 0) {
            script.bytes += QByteArray::fromHex("00000004");
            script.events.append({true, 0, {}});
            continue;
        }
        ++id;
        const std::uint8_t qos = i % 13 == 0 ? 0x40 : 0x00;
        QByteArray body;
        QString text;
        // Cases 3, 5 and 6 leave text empty: the frame must still be delivered with its id, but
        // without a message.
        switch (i % 7) {
        case 3: body = "AAAAAAAAAAAAAAAAAAAAAA=="; break;              // one block, padding wrong
        case 5: body = "not Base64, not whole blocks"; break;
        // This body decrypts correctly, but the bytes 0xff 0xfe are not valid UTF-8, so it fails
        // one step later than the other two.
        case 6: body = NBCipher::base64Encode(*NBCipher::encrypt("\xff\xfe{}", NBCipher::key())); break;
        default: {
            // The text holds i % 40 characters of three UTF-8 bytes each. At i = 39 that is 117
            // bytes, and the next such body, at i = 42, has 6, so leftovers from the longer one
            // would show in the comparison.
            text = QStringLiteral(R"({"i":%1,"t":"%2"})").arg(i).arg(QString(i % 40, QChar(u'诊')));
            NBPacket p;
            p.setEncryptType(NBEncryptTypeAES);
            p.setMessage(text);
            body = p.streamData().mid(15);
        }
        }
        // The encryption flag is set on the broken bodies as well, so decrypting them is really
        // attempted.
        script.bytes += frameBytes(6001, id, std::uint8_t(qos | 0x10), body);
        script.events.append({false, id, text});
        if (qos) script.acks.append(ackBytes(id));
    }
    // Guards the point of the test: should kHandOverFrames grow, the script must grow with it to
    // span several hand-overs.
    ASSERT_GT(script.events.size(), qsizetype(4 * NBStream::kHandOverFrames));

    // Absolute offsets at which a read ends. The second read of the second entry is 7 bytes, less
    // than a header.
    const QList<QList<qsizetype>> cuts = {
        {},                                                          // one read
        {script.bytes.size() / 3, script.bytes.size() / 3 + 7, 2 * script.bytes.size() / 3 + 1},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.size());
        std::shared_ptr<FakeTransport::Shared> fake;
        std::shared_ptr<StreamRecorder> first;
        auto stream = connectedStream(fake, first);
        auto second = std::make_shared<StreamRecorder>();
        // Its own queue makes the second listener independent of the first; both must see the full
        // sequence in order.
        stream->addDelegate(second, &NBQueuePool::queue(QStringLiteral("test.recorder.second")));
        qsizetype at = 0;
        for (qsizetype end : cut) {
            stream->receiveData(script.bytes.mid(at, end - at));
            at = end;
        }
        // The rest after the last cut, or the whole script when there are no cuts.
        stream->receiveData(script.bytes.mid(at));
        kit::test::settle();
        for (auto* recorder : {first.get(), second.get()}) {
            const auto got = received(*recorder);
            expectDelivered(got, script.events, QStringLiteral("%1 cuts").arg(cut.size()));
            for (qsizetype i = 0; i < got.size(); ++i) {
                if (got[i].kind != StreamRecorder::Event::Packet) continue;
                EXPECT_EQ(got[i].packet->hasMessage(), !script.events[i].message.isEmpty()) << "#" << i;
                if (got[i].packet->hasMessage()) {
                    EXPECT_EQ(got[i].packet->messageDict()->value("i"), QVariant(qint64(i))) << "#" << i;
                }
            }
        }
        EXPECT_EQ(fakeTakeWrites(*fake), script.acks);
        EXPECT_TRUE(stream->isReadStreamDataEmpty());
        if (HasFatalFailure()) return;
    }
}

TEST(NBMultipleDelegateTest, RemovesOneEntryAtATime) {
    auto& q1 = NBQueuePool::queue(QStringLiteral("test.q1"));
    auto& q2 = NBQueuePool::queue(QStringLiteral("test.q2"));
    // Only the list of delegates is exercised, so no transport is needed.
    auto stream = NBStream::createWithTransport(nullptr);
    auto recorder = std::make_shared<StreamRecorder>();
    stream->addDelegate(recorder, &q1);
    // The same recorder on another queue counts as a second entry.
    stream->addDelegate(recorder, &q2);
    // Without a queue the call takes out one entry, here the q1 one added first: the q1 removal
    // that follows changes nothing, and the q2 removal empties the list.
    stream->removeDelegate(recorder.get());
    EXPECT_EQ(stream->delegateCount(), 1);
    stream->removeDelegate(recorder.get(), &q1);   // not on q1 any more
    EXPECT_EQ(stream->delegateCount(), 1);
    stream->removeDelegate(recorder.get(), &q2);
    EXPECT_EQ(stream->delegateCount(), 0);
}
