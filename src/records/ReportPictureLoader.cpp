/*
 * Fetches report pictures over HTTP and hands them back as images already reduced to page width.
 * load() checks the address, adds the token header for the session's own origin, and sends the
 * request; the session's body reader runs decode() on the answer. The ticket that load() returns
 * controls the fetch, so a caller has to keep it until the picture arrives. Failures of every kind
 * handled here reach the caller as a null image.
 */
#include "ReportPictureLoader.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/RemoteImageLoader.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/HttpSession.h"

#include <QBuffer>
#include <QImageReader>

namespace records {

ReportPictureLoader::ReportPictureLoader(int pixelWidth)
    : m_session(std::make_unique<kit::HttpSession>()), m_pixelWidth(pixelWidth) {
    m_session->setParsesJson(false);
    m_session->setAcceptedContentTypes({});
    m_session->setMaximumResponseSize(kMaximumBytes);
    m_session->setTimeout(kTimeoutSeconds);
    m_session->setMaxConcurrentOperations(3);
    const int width = pixelWidth;
    // The reader captures the width by value and calls a static method, so it never touches this
    // object from the worker.
    m_session->setBodyReader([width](const QByteArray& body) { return QVariant::fromValue(decode(body, width)); });
}

ReportPictureLoader::~ReportPictureLoader() { cancelAll(); }

QUrl ReportPictureLoader::pictureUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return {};
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    return url;
}

QImage ReportPictureLoader::decode(const QByteArray& bytes, int pixelWidth) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) return {};
    const QSize size = reader.size();
    // The size is checked before read() creates the pixels. 8000 x 5000 is exactly the limit and
    // passes; a size the reader cannot tell is refused.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaximumPixels) return {};
    // Vector pictures are drawn at the page's width; raster pictures are
    // only ever made smaller.
    const bool vector = reader.format() == "svg" || reader.format() == "svgz";
    if (pixelWidth > 0 && (vector || size.width() > pixelWidth)) {
        // The height at that width, in 64 bits: a tall, narrow page too large
        // once drawn so is refused, never squashed by a height that wrapped.
        const qint64 height = qMax<qint64>(1, qint64(size.height()) * pixelWidth / size.width());
        if (height > kMaximumPixels / pixelWidth) return {};
        reader.setScaledSize(QSize(pixelWidth, int(height)));
    }
    return kit::readyToPaint(reader.read());
}

bool ReportPictureLoader::sameOrigin(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    const QString scheme = a.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort) == b.port(defaultPort);
}

void ReportPictureLoader::setSession(const QUrl& origin, std::function<QString()> token) {
    m_origin = origin;
    m_token = std::move(token);
}

ReportPictureLoader::Ticket ReportPictureLoader::load(const QString& address, Done done) {
    auto ticket = std::make_shared<int>(0);
    std::weak_ptr<int> alive = ticket;
    const QUrl url = pictureUrl(address);
    if (!url.isValid()) {
        // Posted rather than called directly, so the caller has its ticket before the callback
        // runs.
        kit::after(0, [alive, done] {
            if (alive.lock() && done) done(QImage());
        });
        return ticket;
    }
    kit::HttpRequest request;
    request.url = url;
    if (m_token && sameOrigin(url, m_origin)) request.lateHeaders.insert(QStringLiteral("authentication"), m_token);
    kit::HttpOperationPtr operation = m_session->send(std::move(request), [alive, done](const kit::HttpResult& result) {
        // The callback holds the ticket weakly: once the caller has dropped it, a late result is
        // ignored.
        if (!alive.lock() || !done) return;
        done(result.ok() ? result.value.value<QImage>() : QImage());
    });
    // Dropping the ticket cancels the fetch.
    std::weak_ptr<kit::HttpOperation> weakOperation = operation;
    return std::shared_ptr<void>(new int(0), [weakOperation, ticket](int* p) mutable {
        delete p;
        // Released before cancel(), so that a completion triggered by the cancelling already finds
        // the ticket gone and stays silent.
        ticket.reset();
        if (const auto op = weakOperation.lock()) op->cancel();
    });
}

void ReportPictureLoader::cancelAll() {
    if (m_session) m_session->cancelAllOperations();
}

int ReportPictureLoader::loadsUnderWay() const { return m_session ? m_session->operationCount() : 0; }

} // namespace records
