/*
 * Gives callers the session's interface and passes the work to a shared core, which holds the
 * settings and the queue. The request helpers fill in an HttpRequest and go through send(), which
 * queues it in the core; the core starts it when its conditions and limit allow. Cancelling picks
 * operations from that queue and leaves ending them to the core. The multipart writer here is what
 * the core calls for form requests when they start.
 */
#include "HttpSession.h"

#include "HttpSessionCore.h"

namespace kit {

namespace {

// A form-data name or file name inside its quotes: quotes and line breaks
// escaped as browsers do, so a name cannot end the header early.
QByteArray quotedName(const QString& name) {
    QByteArray out;
    for (char c : name.toUtf8()) {
        // A file name a"b goes out as a%22b; other bytes, multi-byte UTF-8 included, pass
        // unchanged.
        if (c == '"') out += "%22";
        else if (c == '\r') out += "%0D";
        else if (c == '\n') out += "%0A";
        else out += c;
    }
    return out;
}

// This value stands outside quotes, so line breaks are dropped rather than escaped: "a\r\nb"
// becomes "ab" and cannot begin another header line.
QByteArray headerValue(const QString& value) {
    QByteArray v = value.toUtf8();
    v.replace('\r', "");
    v.replace('\n', "");
    return v;
}

} // namespace

HttpSession::HttpSession(const QUrl& baseUrl) : d(std::make_shared<HttpSessionCore>(baseUrl)) {}

std::function<void(const QUrl&)>& answerObserver() {
    // One observer for the whole process, made on first use; the core reads it just before each
    // completion, whichever session the answer belongs to.
    static std::function<void(const QUrl&)> observer;
    return observer;
}

void HttpSession::setAnswerObserver(std::function<void(const QUrl&)> observer) { answerObserver() = std::move(observer); }

// Completions of the cancelled operations are posted, not run here, so they still arrive after the
// session is gone.
HttpSession::~HttpSession() { d->cancelAll(); }

QUrl HttpSession::baseUrl() const { return d->baseUrl; }

void HttpSession::setStartCondition(std::function<bool()> ready, std::function<void(std::function<void()>)> whenReady) {
    d->startReady = std::move(ready);
    d->whenStartReady = std::move(whenReady);
    // Requests may already be waiting under the former condition; without this they would stay
    // until something else woke the queue.
    d->startWaiting();
}

QUrl HttpSession::resolve(const QString& path) const {
    QUrl rel(path);
    if (rel.isRelative() && d->baseUrl.isValid()) {
        QUrl base = d->baseUrl;
        // Resolving replaces whatever follows the last slash: "a.json" against "/v1" would give
        // "/a.json", with the slash added "/v1/a.json". A path that itself begins with a slash
        // still replaces the whole base path.
        if (!base.path().endsWith(QLatin1Char('/'))) base.setPath(base.path() + QLatin1Char('/'));
        return base.resolved(rel);
    }
    return rel;
}

// An operation takes its time-out when it is queued, so a change here reaches only later requests.
void HttpSession::setTimeout(double seconds) { d->timeout = seconds > 0 ? seconds : 60; }
double HttpSession::timeout() const { return d->timeout; }

void HttpSession::setAcceptedContentTypes(const QStringList& types) {
    d->acceptedTypes.clear();
    // The core looks up a reply's type trimmed, in lower case and cut at the semicolon, so entries
    // must have the same form; one with parameters would never match.
    for (const QString& t : types) d->acceptedTypes << t.trimmed().toLower();
}
QStringList HttpSession::acceptedContentTypes() const { return d->acceptedTypes; }

void HttpSession::setParsesJson(bool parse) { d->parsesJson = parse; }
void HttpSession::setBodyReader(std::function<QVariant(const QByteArray&)> reader) { d->bodyReader = std::move(reader); }
// Zero or less counts as 1, so the queue can always move. Raising the limit starts nothing by
// itself; waiting operations notice at the next start attempt.
void HttpSession::setMaxConcurrentOperations(int count) { d->maxConcurrent = std::max(1, count); }
void HttpSession::setMaximumResponseSize(qint64 bytes) { d->maxResponseSize = std::max<qint64>(0, bytes); }
void HttpSession::setDefaultHeaders(const QMap<QString, QString>& headers) { d->defaultHeaders = headers; }
QMap<QString, QString> HttpSession::defaultHeaders() const { return d->defaultHeaders; }

HttpOperationPtr HttpSession::send(HttpRequest request, Completion completion) {
    // Even an address refused during this call is answered through a posted completion, so the
    // caller holds the operation before its completion runs.
    return d->enqueue(std::move(request), std::move(completion));
}

HttpOperationPtr HttpSession::post(const QUrl& url, const std::optional<QByteArray>& body,
                                   const QMap<QString, QString>& headers, Completion completion,
                                   double timeout) {
    HttpRequest r;
    r.method = HttpRequest::Method::Post;
    r.url = url;
    r.headers = headers;
    r.body = body;
    r.timeout = timeout;
    return send(std::move(r), std::move(completion));
}

HttpOperationPtr HttpSession::get(const QUrl& url, const QMap<QString, QString>& headers,
                                  Completion completion, double timeout) {
    HttpRequest r;
    r.method = HttpRequest::Method::Get;
    r.url = url;
    r.headers = headers;
    r.timeout = timeout;
    return send(std::move(r), std::move(completion));
}

HttpOperationPtr HttpSession::postMultipart(const QUrl& url, const QList<QPair<QString, QString>>& fields,
                                            const QList<HttpFilePart>& files,
                                            const QMap<QString, QString>& headers,
                                            Completion completion, double timeout) {
    HttpRequest r;
    r.method = HttpRequest::Method::Post;
    r.url = url;
    r.headers = headers;
    r.formFields = fields;
    r.files = files;
    r.timeout = timeout;
    r.multipart = true;
    return send(std::move(r), std::move(completion));
}

void HttpSession::cancelLastOperation() { d->cancelLast(); }
void HttpSession::cancelLastOperationOf(const void* owner) {
    // Cancelling removes the operation from the core's queue, so the search walks a copy. A null
    // owner matches the last operation made for nobody.
    const QList<HttpOperationPtr> queue = d->queue;
    for (auto it = queue.crbegin(); it != queue.crend(); ++it) {
        if ((*it)->owner() != owner) continue;
        d->cancel(*it);
        return;
    }
}
void HttpSession::cancelOperationsOf(const void* owner) {
    // Null means no owner here, and must not sweep away every operation that was left without one.
    if (!owner) return;
    const QList<HttpOperationPtr> queue = d->queue;
    for (const HttpOperationPtr& op : queue)
        if (op->owner() == owner) d->cancel(op);
}
void HttpSession::cancelAllOperations() { d->cancelAll(); }

QList<HttpOperationPtr> HttpSession::operations() const { return d->queue; }
int HttpSession::operationCount() const { return int(d->queue.size()); }

QByteArray HttpSession::multipartBody(const QList<QPair<QString, QString>>& fields,
                                      const QList<HttpFilePart>& files, const QByteArray& boundary) {
    // Parts keep the order of the lists, and repeated names stay separate parts. The boundary
    // comes without its leading dashes and must not occur in the contents, as nothing here checks
    // for that.
    QByteArray out;
    for (const auto& [name, value] : fields) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + quotedName(name) + "\"\r\n\r\n";
        out += value.toUtf8();
        out += "\r\n";
    }
    for (const HttpFilePart& f : files) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + quotedName(f.fieldName) + "\"; filename=\"" +
               quotedName(f.fileName) + "\"\r\n";
        QString mime = f.mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : f.mimeType;
        out += "Content-Type: " + headerValue(mime) + "\r\n\r\n";
        out += f.data;
        out += "\r\n";
    }
    // The two dashes at the end close the form: boundary B gives "--B" before each part and
    // "--B--" here. A form without parts consists of this line alone.
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace kit
