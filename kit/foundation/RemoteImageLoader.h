#pragma once
// Where image views get pictures from the network. kit/net installs the
// shared loader; views ask it and never talk HTTP themselves.

#include <QImage>
#include <QUrl>
#include <functional>

namespace kit {

class RemoteImageLoader {
public:
    virtual ~RemoteImageLoader() = default;
    // Calls `done` on the main queue with the image, or a null image when it
    // cannot be had. Served from a cache when the address was fetched before.
    virtual void load(const QUrl& url, std::function<void(const QImage&)> done) = 0;
    // The image for `url` if it is cached, else a null image (no request).
    virtual QImage cached(const QUrl& url) const = 0;

    static RemoteImageLoader* shared();
    static void setShared(RemoteImageLoader* loader);   // not owned
};

// Decodes a picture's bytes. PNG, JPEG and GIF are told by their first
// bytes and read by their own decoder, without asking every image plugin
// installed whether it reads them (which loads each plugin and the
// libraries they need); anything else is detected as Qt detects it. The
// image comes in a format ready to paint (see readyToPaint).
QImage decodeImageData(const QByteArray& data);

// `image` in the format the painter draws without converting each time:
// premultiplied ARGB32 when it has an alpha channel, else RGB32. Decoders
// give plain ARGB32, palettes or grey levels, which every paint would
// otherwise convert again (a scaled 640 x 367 picture took 0.3 ms a paint
// against 0.12 ms premultiplied). Done where the image is decoded, off the
// main thread; in place when the format's depth allows.
QImage readyToPaint(QImage image);

} // namespace kit
