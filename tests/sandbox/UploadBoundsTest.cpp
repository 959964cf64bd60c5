// Uploaded pictures checked within bounds, whatever their chunks, markers or
// scans, off the thread that answers everyone else; and each owner's share
// of the upload store. The hostile pictures are made here: PNGs with many
// compressed text chunks or their image data in thousands of pieces, JPEGs
// with a scan repeated or a flood of markers.

#include "ClientSign.h"
#include "InProcessSandbox.h"

#include "sandbox/PictureCheck.h"
#include "sandbox/Sandbox.h"
#include "sandbox/UploadStore.h"
#include "sandbox/testing/SandboxProcess.h"

#include "kit/testing/ImageTesting.h"
#include "kit/testing/Testing.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTcpSocket>
#include <QtEndian>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>

using namespace sandbox;
using testsupport::message;
using testsupport::ok;

namespace {

const QString kNotAPicture = QStringLiteral("请上传960×960以内的PNG或JPEG图片");
const QString kTooComplex = QStringLiteral("图片结构过于复杂，请重新选择图片");

// --- PNG pieces ---

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray be32(quint32 n) {
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(n, out.data());
    return out;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

// A compressed text chunk of `text`.
QByteArray zTxt(const QByteArray& text) {
    return pngChunk("zTXt", QByteArray("Comment\0\0", 9) + qCompress(text, 9).mid(4));
}

// The chunks of a PNG after its signature: (type, data).
QList<QPair<QByteArray, QByteArray>> chunksOf(const QByteArray& png) {
    QList<QPair<QByteArray, QByteArray>> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

QByteArray pngOf(const QList<QPair<QByteArray, QByteArray>>& chunks) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const auto& [type, data] : chunks) png += pngChunk(type, data);
    return png;
}

QByteArray smallPng() { return kit::test::pngOf(4, 4, QColor(0x33, 0x66, 0x99)); }

// `count` chunks of 1 MiB of text each, compressed to about a kilobyte,
// before the image data of a 4 × 4 picture.
QByteArray pngWithTextChunks(int count) {
    auto chunks = chunksOf(smallPng());
    const QByteArray text(1 << 20, 'a');
    const QByteArray one = zTxt(text);
    QByteArray png = pngOf(chunks.mid(0, 1));
    for (int i = 0; i < count; ++i) png += one;
    return png + pngOf(chunks.mid(1)).mid(8);
}

// The picture's image data cut into pieces of `size` bytes, a chunk each.
QByteArray pngWithImageDataInPieces(const QByteArray& png, int size) {
    QList<QPair<QByteArray, QByteArray>> out;
    QByteArray data;
    for (const auto& chunk : chunksOf(png)) {
        if (chunk.first == "IDAT") {
            data += chunk.second;
            continue;
        }
        if (chunk.first == "IEND")
            for (qsizetype at = 0; at < data.size(); at += size) out.append({"IDAT", data.mid(at, size)});
        out.append(chunk);
    }
    return pngOf(out);
}

// Pixels that do not compress: a PNG of 4 bytes a pixel.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = random.generate();
    }
    return image;
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// --- JPEG pieces ---

QByteArray jpegOf(const QImage& image, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(80);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// The last scan of a progressive JPEG, from its header to the end of the
// picture, sent `times` more times before the end.
QByteArray withLastScanRepeated(const QByteArray& jpeg, int times) {
    const qsizetype end = jpeg.lastIndexOf("\xFF\xD9");
    const qsizetype last = jpeg.lastIndexOf("\xFF\xDA", end);
    const QByteArray scan = jpeg.mid(last, end - last);
    return jpeg.left(end) + scan.repeated(times) + "\xFF\xD9";
}

// `count` comment markers right after the start of the picture.
QByteArray withComments(const QByteArray& jpeg, int count) {
    return jpeg.left(2) + QByteArray("\xFF\xFE\x00\x03x", 5).repeated(count) + jpeg.mid(2);
}

} // namespace

TEST(PictureCheck, PicturesAsTheAppAndCamerasWriteThemPassWithTheirSize) {
    QImage described = noise(300, 200);
    described.setText(QStringLiteral("Description"), QString(500, u'说'));   // text chunks Qt writes
    described.setText(QStringLiteral("Software"), QStringLiteral("camera"));
    const struct {
        const char* what;
        QByteArray bytes;
        QByteArray format;
        QSize size;
    } cases[] = {
        {"a PNG of the app's largest", kit::test::pngOf(960, 720, QColor(0x33, 0x66, 0x99)), "png", {960, 720}},
        {"a PNG with text chunks", pngOf(described), "png", {300, 200}},
        {"a PNG with its image data in small pieces", pngWithImageDataInPieces(pngOf(noise(80, 60)), 64), "png", {80, 60}},
        {"a baseline JPEG", jpegOf(noise(640, 480), false), "jpeg", {640, 480}},
        {"a progressive JPEG", jpegOf(noise(960, 960), true), "jpeg", {960, 960}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const picturecheck::Verdict verdict = picturecheck::check(c.bytes);
        EXPECT_TRUE(verdict.ok());
        EXPECT_EQ(verdict.format, c.format);
        EXPECT_EQ(verdict.size, c.size);
    }
}

namespace {

class UploadBounds : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        ASSERT_TRUE(box) << error.toStdString();
    }
    // `account` 0: signed out.
    QVariantMap upload(const QByteArray& data, qint64 account) {
        if (account && !tokens.contains(account)) tokens.insert(account, box->sessions().issueToken(account).toUtf8());
        return testsupport::replyOf(box->handleHttps(testsupport::uploadRequest(data, tokens.value(account))));
    }

    std::unique_ptr<Sandbox> box;
    QHash<qint64, QByteArray> tokens;
};

} // namespace

TEST_F(UploadBounds, PicturesPastTheBoundsOfTheirChunksMarkersOrScansAreRefusedWithAMessage) {
    // A plain picture's last scan is a few bytes: a 5 MiB file holds 400,000 of them.
    QImage plain(960, 960, QImage::Format_RGB32);
    plain.fill(QColor(0x33, 0x66, 0x99));
    const QByteArray progressive = jpegOf(plain, true);
    const struct {
        const char* what;
        QByteArray bytes;
        QString refusal;
    } cases[] = {
        {"a 4 x 4 PNG with 100 text chunks of 1 MiB each", pngWithTextChunks(100), kTooComplex},
        {"a PNG's image data in 14,000 pieces", pngWithImageDataInPieces(pngOf(noise(80, 60)), 1), kTooComplex},
        {"a progressive JPEG with its last scan 300 times more", withLastScanRepeated(progressive, 300), kTooComplex},
        {"a JPEG with 2,000 comments", withComments(jpegOf(noise(64, 64), false), 2000), kTooComplex},
        {"a PNG wider than the app sends", kit::test::pngOf(961, 10, Qt::red), kNotAPicture},
        {"a JPEG taller than the app sends", jpegOf(noise(10, 961), false), kNotAPicture},
        {"a PNG cut off in its image data", smallPng().left(smallPng().size() - 20), kNotAPicture},
        {"a PNG header over other bytes", smallPng().left(40) + QByteArray(2000, 'x'), kNotAPicture},
        {"a JPEG with no scan", jpegOf(noise(64, 64), false).left(200) + "\xFF\xD9", kNotAPicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.bytes.size(), 5 * 1024 * 1024);
        const QVariantMap reply = upload(c.bytes, 0);
        EXPECT_FALSE(ok(reply));
        EXPECT_EQ(message(reply), c.refusal);
    }
    EXPECT_EQ(box->uploads().count(), 0);
    // The same pictures within the bounds go in.
    EXPECT_TRUE(ok(upload(withLastScanRepeated(progressive, 2), 0)));
    EXPECT_TRUE(ok(upload(pngWithTextChunks(3), 0)));
}

TEST_F(UploadBounds, OneOwnerCannotFillTheStoreForTheOthers) {
    // 960 × 960 of noise: the largest pictures the app sends, 3.5 MiB each.
    const QByteArray big = pngOf(noise(960, 960));
    ASSERT_GT(big.size(), 3 * 1024 * 1024);
    // One account sends as many as the hour allows it; it keeps its newest
    // within its share.
    QString last;
    for (int i = 0; i < 29; ++i) {
        const QVariantMap reply = upload(big, 4);
        ASSERT_TRUE(ok(reply)) << i << ": " << message(reply).toStdString();
        last = reply.value(QStringLiteral("data")).toList().value(0).toMap().value(QStringLiteral("aimFileName")).toString();
    }
    EXPECT_LE(box->uploads().bytesOf(QStringLiteral("account:4")), UploadStore::kMaxBytesPerOwner);
    EXPECT_TRUE(box->uploads().find(last));
    // Everyone else still uploads: another account, and signed out.
    EXPECT_TRUE(ok(upload(big, 3)));
    EXPECT_TRUE(ok(upload(big, 0)));
    EXPECT_TRUE(ok(upload(smallPng(), 1)));
}

namespace {

// The request as it goes over the wire.
QByteArray wire(const HttpRequest& r) {
    QByteArray out = r.method + ' ' + r.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    return out + "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n\r\n" + r.body;
}

struct Peer {
    QTcpSocket socket;
    QByteArray got;
    bool answered() {
        got += socket.readAll();
        const qsizetype head = got.indexOf("\r\n\r\n");
        const qsizetype at = got.toLower().indexOf("content-length: ");
        return head > 0 && at > 0 && got.size() >= head + 4 + got.mid(at + 16, got.indexOf("\r\n", at) - at - 16).toLongLong();
    }
    QVariantMap reply() const {
        const auto v = kit::json::parse(got.mid(got.indexOf("\r\n\r\n") + 4));
        return v ? v->toMap() : QVariantMap();
    }
};

} // namespace

TEST(UploadCheckOffTheRequestThread, ABystanderIsAnsweredWhileAHostileUploadIsChecked) {
    Sandbox::Options options;
    options.certsDir = testsupport::certsDir();
    options.seedDir = SandboxProcess::seedDir();
    options.plainHttp = true;
    options.timeOfDay = QTime(8, 30);
    Sandbox box(options);
    QString error;
    ASSERT_TRUE(box.start(&error)) << error.toStdString();

    // The check holds until the bystander has its answer (or, were it on the
    // request thread, until the hook gives up).
    std::atomic<bool> checking = false;
    QSemaphore bystanderAnswered;
    picturecheck::setHookForTests([&] {
        checking = true;
        bystanderAnswered.tryAcquire(1, 10000);
    });
    struct Unhook {
        QSemaphore& s;
        ~Unhook() {
            s.release();
            picturecheck::setHookForTests({});
        }
    } unhook{bystanderAnswered};

    Peer uploader, bystander;
    uploader.socket.connectToHost(QHostAddress::LocalHost, box.httpsPort());
    uploader.socket.write(wire(testsupport::uploadRequest(pngWithTextChunks(100), {})));
    ASSERT_TRUE(kit::test::waitUntil([&] { return checking.load(); }));

    bystander.socket.connectToHost(QHostAddress::LocalHost, box.httpsPort());
    bystander.socket.write(wire(testsupport::signedPost(QStringLiteral("/hospital/subhospital/list.json"), "{}")));
    ASSERT_TRUE(kit::test::waitUntil([&] { return bystander.answered(); }));
    EXPECT_TRUE(ok(bystander.reply())) << bystander.got.constData();
    EXPECT_FALSE(uploader.answered()) << "the upload is still being checked";

    bystanderAnswered.release();
    ASSERT_TRUE(kit::test::waitUntil([&] { return uploader.answered(); }));
    EXPECT_EQ(message(uploader.reply()), kTooComplex);
}
