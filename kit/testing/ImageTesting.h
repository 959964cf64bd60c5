#pragma once
// Pictures for tests that serve or upload images.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace kit::test {

// A `width` × `height` picture of one colour, PNG-encoded.
inline QByteArray pngOf(int width, int height, const QColor& colour, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(width, height, format);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace kit::test
