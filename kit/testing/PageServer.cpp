/*
 * Serves the HTML in `pages` by request path, with 200 for a listed path and 404 with an empty
 * body otherwise. The map is read at each request.
 */
#include "PageServer.h"

namespace kit::test {

PageServer::PageServer() : TestHttpsServer(QString(), false) {
    handler = [this](const ReceivedRequest& request) {
        CannedReply reply;
        const QString path = QString::fromLatin1(request.path());
        reply.contentType = "text/html; charset=utf-8";
        reply.status = pages.contains(path) ? 200 : 404;
        reply.body = pages.value(path);
        return reply;
    };
}

QUrl PageServer::urlOnHost(const QString& host, const QString& path) const {
    return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(port()).arg(path));
}

} // namespace kit::test
