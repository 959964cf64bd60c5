/*
 * Holds the process-wide loader pointer and turns picture bytes into images ready to draw.
 * decodeImageData names a decoder from the leading bytes, reads through an in-memory buffer and
 * hands the result to readyToPaint, which passes a null image from a failed read straight through.
 */
#include "RemoteImageLoader.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>

namespace kit {

namespace {
std::atomic<RemoteImageLoader*> g_loader{nullptr};
}

RemoteImageLoader* RemoteImageLoader::shared() { return g_loader.load(); }
void RemoteImageLoader::setShared(RemoteImageLoader* loader) { g_loader.store(loader); }

QImage decodeImageData(const QByteArray& data) {
    QByteArray format;
    if (data.startsWith("\x89PNG\r\n\x1a\n")) format = "png";
    else if (data.startsWith("\xff\xd8\xff")) format = "jpeg";
    else if (data.startsWith("GIF87a") || data.startsWith("GIF89a")) format = "gif";
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // QImageReader detects by default; detection stays on only when no signature matched above.
    reader.setAutoDetectImageFormat(format.isEmpty());
    return readyToPaint(reader.read());
}

QImage readyToPaint(QImage image) {
    if (image.isNull()) return image;
    const QImage::Format wanted = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != wanted) image.convertTo(wanted);
    return image;
}

} // namespace kit
