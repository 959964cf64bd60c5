/*
 * Maps a request path to a regular file below the root folder and answers with its bytes and a
 * content type chosen by extension. serve() first vets the path as text, then resolves links and
 * checks where the file really lies, and only then opens it.
 */
#include "StaticFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sandbox {

namespace {
constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
}

QByteArray StaticFiles::contentTypeFor(const QString& fileName) {
    // Only the part after the last dot counts, in any case: "A.PNG" gives image/png.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("html") || ext == QLatin1String("htm")) return "text/html; charset=utf-8";
    if (ext == QLatin1String("png")) return "image/png";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return "image/jpeg";
    if (ext == QLatin1String("gif")) return "image/gif";
    if (ext == QLatin1String("svg")) return "image/svg+xml";
    if (ext == QLatin1String("css")) return "text/css; charset=utf-8";
    if (ext == QLatin1String("js")) return "text/javascript; charset=utf-8";
    if (ext == QLatin1String("json")) return "application/json; charset=utf-8";
    if (ext == QLatin1String("txt")) return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

HttpResponse StaticFiles::serve(const QString& path) const {
    const auto refused = [] { return HttpResponse::error(403, QStringLiteral("path refused")); };
    const auto missing = [] { return HttpResponse::error(404, QStringLiteral("no such file")); };
    if (m_root.isEmpty()) return missing();
    if (path.contains(QChar(0)) || path.contains(QLatin1Char('\\'))) return refused();
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty()) return missing();
    for (const QString& s : segments) {
        if (s.startsWith(QLatin1Char('.'))) return refused();   // "..", ".", hidden files
    }
    // Resolved like the target below, or a root that is itself reached through a link would never
    // match as a prefix.
    const QString root = QFileInfo(m_root).canonicalFilePath();
    if (root.isEmpty()) return missing();
    const QFileInfo info(root + QLatin1Char('/') + segments.join(QLatin1Char('/')));
    // Has to precede the prefix test: a missing file has an empty canonical path and would get 403
    // instead of 404.
    if (!info.exists()) return missing();
    const QString canonical = info.canonicalFilePath();
    // The added slash keeps a sibling out: with root "/srv/static", "/srv/static-old/a" does not
    // match.
    if (!canonical.startsWith(root + QLatin1Char('/'))) return refused();   // a link leading out
    if (!info.isFile()) return missing();
    if (info.size() > kMaxFileBytes) return HttpResponse::error(500, QStringLiteral("file too large to serve"));
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly)) return missing();
    return HttpResponse::bytes(file.readAll(), contentTypeFor(canonical));
}

} // namespace sandbox
