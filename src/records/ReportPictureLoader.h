#pragma once
// Fetches the pictures of a report's pages: only absolute http(s) addresses,
// each within a time-out and a size limit, decoded on a worker at the width
// the page shows them (twice the screen's pixels, for zooming), so a large
// picture never reaches the main thread whole. An address that is not
// allowed, a failed or too large answer, and a body that is no picture all
// give a null image. The back-end shows a report's pages only to its
// holder's session: addresses on the back-end's own origin go with the login
// token (setSession); no other address ever sees it.

#include <QImage>
#include <QUrl>
#include <functional>
#include <memory>

namespace kit {
class HttpSession;
}

namespace records {

class ReportPictureLoader {
public:
    static constexpr qint64 kMaximumBytes = 8 * 1024 * 1024;
    static constexpr double kTimeoutSeconds = 20;
    // Pictures larger than this (pixels), as they are or at the width they
    // are decoded at, are refused before decoding.
    static constexpr qint64 kMaximumPixels = 40LL * 1000 * 1000;

    // `pixelWidth`: the width pictures are decoded at (at most; a smaller
    // raster picture keeps its size).
    explicit ReportPictureLoader(int pixelWidth);
    ~ReportPictureLoader();
    ReportPictureLoader(const ReportPictureLoader&) = delete;
    ReportPictureLoader& operator=(const ReportPictureLoader&) = delete;

    using Done = std::function<void(const QImage&)>;
    using Ticket = std::shared_ptr<void>;
    // Loads the picture at `address`; `done` runs once on the main queue
    // unless the ticket is dropped (or cancel() called) first.
    Ticket load(const QString& address, Done done);
    // Loads of addresses with `origin`'s scheme, host and port send the
    // "authentication" header with what `token` gives as each load starts
    // (nothing when it gives a null text).
    void setSession(const QUrl& origin, std::function<QString()> token);
    // Drops every load under way.
    void cancelAll();
    int loadsUnderWay() const;

    // The address as a network address: absolute http or https with a host;
    // invalid otherwise.
    static QUrl pictureUrl(const QString& address);
    // Decodes `bytes` no wider than `pixelWidth`; null when they are no
    // picture or the picture is too large (also once drawn at that width).
    static QImage decode(const QByteArray& bytes, int pixelWidth);
    // Whether the two addresses share scheme, host and port.
    static bool sameOrigin(const QUrl& a, const QUrl& b);

private:
    std::unique_ptr<kit::HttpSession> m_session;
    int m_pixelWidth;
    QUrl m_origin;
    std::function<QString()> m_token;
};

} // namespace records
