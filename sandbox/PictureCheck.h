#pragma once
// The one check of an uploaded picture, within a bound of memory and time
// whatever the file holds. The picture's structure is read from its bytes
// first: a PNG's chunks (the size from IHDR), a JPEG's markers and scans (the
// size from its frame header), each counted against a bound. Only then is it
// decoded whole, and a PNG is decoded from its image chunks alone (IHDR,
// PLTE, tRNS, IDAT, IEND): text and other chunks beside them are never
// inflated. A progressive JPEG's scans each go over the whole picture, so
// their number is what bounds its decode.
//
// check() touches nothing shared: it runs off the thread that answers
// requests (the upload path hands it to the server's workers).

#include <QByteArray>
#include <QSize>
#include <functional>

namespace sandbox::picturecheck {

constexpr int kMaxSide = 960;                              // the app sends pictures at most 960 on their longer side
constexpr int kMaxPngChunks = 4096;                        // every chunk, image data included
constexpr int kMaxPngExtraChunks = 64;                     // chunks beside the image's own
constexpr qsizetype kMaxPngExtraBytes = 256 * 1024;        // their data together
constexpr int kMaxJpegMarkers = 1024;                      // marker segments (restarts within a scan aside)
constexpr int kMaxJpegScans = 100;                         // encoders write about ten
constexpr int kDecodeLimitMiB = 16;                        // the decoded picture (960 × 960 at 8 bytes a pixel is 7 MiB)

struct Verdict {
    enum class Kind {
        Picture,      // a PNG or JPEG within kMaxSide that decodes whole
        NotAPicture,  // anything else
        TooComplex,   // its chunks, markers or scans pass the bounds above
    };
    Kind kind = Kind::NotAPicture;
    QByteArray format;   // "png" or "jpeg" for a picture
    QSize size;          // from its header, for a picture

    bool ok() const { return kind == Kind::Picture; }
};

Verdict check(const QByteArray& bytes);

// Tests: runs at the start of every check, on the thread that checks
// (nothing once reset with an empty function).
void setHookForTests(std::function<void()> hook);

} // namespace sandbox::picturecheck
