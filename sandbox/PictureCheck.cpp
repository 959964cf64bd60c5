#include "PictureCheck.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <cstring>
#include <mutex>

namespace sandbox::picturecheck {

namespace {

using Kind = Verdict::Kind;

std::mutex g_hookMutex;
std::function<void()> g_hook;

quint32 be32(const char* p) { return qFromBigEndian<quint32>(p); }
quint16 be16(const char* p) { return qFromBigEndian<quint16>(p); }

bool sideFits(qint64 side) { return side >= 1 && side <= kMaxSide; }

// What the structural reading found: the verdict so far (a picture still
// to decode), and the bytes to decode.
struct Scan {
    Kind kind = Kind::NotAPicture;
    QSize size;
    QByteArray decodable;
};

// A PNG's chunks, each length within the file, IHDR first and IEND last; no
// critical chunk the format does not know. The image's chunks are copied
// for the decoder; the others are only counted.
Scan scanPng(const QByteArray& bytes) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    Scan scan;
    if (!bytes.startsWith(signature)) return scan;
    QByteArray image = signature;
    int chunks = 0, extraChunks = 0;
    qsizetype extraBytes = 0;
    qsizetype at = signature.size();
    for (;;) {
        if (bytes.size() - at < 12) return scan;   // cut off before IEND
        const quint32 length = be32(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (length > quint32(bytes.size() - at - 12)) return scan;
        const qsizetype whole = 12 + qsizetype(length);
        if (++chunks > kMaxPngChunks) {
            scan.kind = Kind::TooComplex;
            return scan;
        }
        if (chunks == 1) {
            if (type != "IHDR" || length != 13) return scan;
            const quint32 width = be32(bytes.constData() + at + 8);
            const quint32 height = be32(bytes.constData() + at + 12);
            if (!sideFits(width) || !sideFits(height)) return scan;
            scan.size = QSize(int(width), int(height));
        } else if (type == "IHDR") {
            return scan;
        }
        const bool critical = (type.at(0) & 0x20) == 0;
        if (type == "IHDR" || type == "PLTE" || type == "IDAT" || type == "IEND" || type == "tRNS") {
            image += bytes.mid(at, whole);
        } else if (critical) {
            return scan;   // a critical chunk no decoder here knows
        } else if (++extraChunks > kMaxPngExtraChunks || (extraBytes += length) > kMaxPngExtraBytes) {
            scan.kind = Kind::TooComplex;
            return scan;
        }
        at += whole;
        if (type == "IEND") break;
    }
    scan.kind = Kind::Picture;
    scan.decodable = image;
    return scan;
}

bool isFrameHeader(uchar marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Skips a scan's entropy-coded data to the 0xFF that starts the next marker:
// 0xFF then 0x00 (fill bytes between them too) is a data byte, and restart
// markers belong to the scan.
qsizetype skipEntropyData(const char* data, qsizetype at, qsizetype end) {
    while (at < end) {
        const void* ff = memchr(data + at, 0xFF, size_t(end - at));
        if (!ff) return end;
        const qsizetype marker = static_cast<const char*>(ff) - data;
        qsizetype next = marker + 1;
        while (next < end && uchar(data[next]) == 0xFF) ++next;
        if (next >= end) return end;
        const uchar code = uchar(data[next]);
        if (code != 0x00 && !(code >= 0xD0 && code <= 0xD7)) return marker;
        at = next + 1;
    }
    return end;
}

// A JPEG's marker segments up to EOI (or the end of the file, which the
// decoder may still take), each length within the file; one frame header
// within the size; the entropy-coded data after each scan header skipped to
// the next marker.
Scan scanJpeg(const QByteArray& bytes) {
    Scan scan;
    if (!bytes.startsWith("\xFF\xD8")) return scan;
    const char* data = bytes.constData();
    const qsizetype end = bytes.size();
    qsizetype at = 2;
    int markers = 0, scans = 0;
    bool frame = false;
    while (at < end) {
        if (uchar(data[at]) != 0xFF) return scan;
        while (at < end && uchar(data[at]) == 0xFF) ++at;   // fill bytes
        if (at >= end) break;
        const uchar marker = uchar(data[at++]);
        if (marker == 0xD9) break;   // EOI
        if (marker == 0x00 || marker == 0xD8) return scan;
        if (++markers > kMaxJpegMarkers) {
            scan.kind = Kind::TooComplex;
            return scan;
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;   // no length
        if (end - at < 2) return scan;
        const quint16 length = be16(data + at);
        if (length < 2 || length > end - at) return scan;
        if (isFrameHeader(marker)) {
            if (frame || length < 8) return scan;
            frame = true;
            const quint16 height = be16(data + at + 3);
            const quint16 width = be16(data + at + 5);
            if (!sideFits(width) || !sideFits(height)) return scan;
            scan.size = QSize(width, height);
        }
        at += length;
        if (marker != 0xDA) continue;   // SOS: its entropy-coded data follows
        if (!frame) return scan;
        if (++scans > kMaxJpegScans) {
            scan.kind = Kind::TooComplex;
            return scan;
        }
        at = skipEntropyData(data, at, end);
    }
    if (!frame || scans == 0) return scan;
    scan.kind = Kind::Picture;
    scan.decodable = bytes;
    return scan;
}

} // namespace

Verdict check(const QByteArray& bytes) {
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(g_hookMutex);
            hook = g_hook;
        }
        if (hook) hook();
    }
    Verdict verdict;
    const QByteArray format = bytes.startsWith("\x89PNG") ? "png" : "jpeg";
    Scan scan = format == "png" ? scanPng(bytes) : scanJpeg(bytes);
    verdict.kind = scan.kind;
    if (scan.kind != Kind::Picture) return verdict;

    QBuffer buffer(&scan.decodable);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(kDecodeLimitMiB);
    if (reader.size() != scan.size || reader.read().isNull()) {
        verdict.kind = Kind::NotAPicture;
        return verdict;
    }
    verdict.format = format;
    verdict.size = scan.size;
    return verdict;
}

void setHookForTests(std::function<void()> hook) {
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

} // namespace sandbox::picturecheck
