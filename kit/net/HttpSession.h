#pragma once
// An HTTP(S) client with its own operation queue: requests run side by side
// up to a limit, the rest wait their turn; the last one or all can be
// cancelled. Replies are judged (status, content type, JSON body) before the
// completion runs, always on the main thread; JSON bodies are parsed on the
// network thread, and no request starts before the trusted certificates are
// set up (on a worker, see TlsTrust), so requests never block the main thread.
//
// TLS: the chain and the host name are always verified; the CA certificates
// in the PEM file named by the setting "extraCAFile" are trusted besides the
// system's.
//
// Connections: sessions share kept-alive connections to a host (one TLS
// handshake serves later requests of any session); requests that start
// together have their handshakes run side by side; a session whose request
// finds all of a host's shared connections busy (a peer holding requests
// unanswered) opens one of its own instead of waiting behind them.
//
// Sessions are made and used on the main thread. When the application object
// goes, every session's connections are closed (replies still running are
// dropped) before it does, sessions that outlive it included.

#include "HttpOperation.h"
#include "HttpRequest.h"
#include "HttpResult.h"

#include <QStringList>
#include <memory>

namespace kit {

class HttpSession {
public:
    using Completion = HttpOperation::Completion;

    explicit HttpSession(const QUrl& baseUrl = {});
    ~HttpSession();   // cancels what is still queued
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    QUrl baseUrl() const;
    // `path` relative to the base address ("a/b.json?x=1"); an absolute
    // address is taken as it is.
    QUrl resolve(const QString& path) const;

    // Seconds without progress before a request fails (default 60).
    void setTimeout(double seconds);
    double timeout() const;
    // Media types accepted in replies, compared without parameters and case
    // (default application/json, text/json, text/javascript). Empty: any.
    void setAcceptedContentTypes(const QStringList& types);
    QStringList acceptedContentTypes() const;
    // Whether accepted bodies must parse as JSON (default yes).
    void setParsesJson(bool parse);
    // Reads each accepted body on a worker, in place of JSON parsing, before
    // the completion runs; what it returns is the result's `value`. It runs
    // on any worker thread, for several bodies at once. Empty: no reader.
    void setBodyReader(std::function<QVariant(const QByteArray&)> reader);
    // Operations running at once; the rest wait (default 4).
    void setMaxConcurrentOperations(int count);
    // Largest body taken; 0: no limit (default).
    void setMaximumResponseSize(qint64 bytes);
    // Requests start only while `ready()` holds (besides the trusted
    // certificates): until then they wait in their queue, in order. When it
    // does not hold, `whenReady(fn)` is asked to run fn on the main thread
    // once it may. Both are called on the main thread. Unset: always ready.
    void setStartCondition(std::function<bool()> ready, std::function<void(std::function<void()>)> whenReady);
    // Header fields sent with every request unless the request sets them.
    void setDefaultHeaders(const QMap<QString, QString>& headers);
    QMap<QString, QString> defaultHeaders() const;

    // Queues a request. The completion runs exactly once on the main thread.
    HttpOperationPtr send(HttpRequest request, Completion completion);
    // POST with a body already serialised by the caller (nullopt: no body).
    HttpOperationPtr post(const QUrl& url, const std::optional<QByteArray>& body,
                          const QMap<QString, QString>& headers, Completion completion,
                          double timeout = 0);
    HttpOperationPtr get(const QUrl& url, const QMap<QString, QString>& headers,
                         Completion completion, double timeout = 0);
    // POST of a multipart form: text fields, then the file parts.
    HttpOperationPtr postMultipart(const QUrl& url, const QList<QPair<QString, QString>>& fields,
                                   const QList<HttpFilePart>& files,
                                   const QMap<QString, QString>& headers, Completion completion,
                                   double timeout = 0);

    // Cancels the operation added last that is still queued (running or
    // waiting); nothing when the queue is empty.
    void cancelLastOperation();
    // Cancels the most recently queued operation still in the queue whose
    // owner is `owner`; the others go on.
    void cancelLastOperationOf(const void* owner);
    // Cancels every queued operation whose owner is `owner`.
    void cancelOperationsOf(const void* owner);
    void cancelAllOperations();
    // Operations still queued, running or waiting, in the order added.
    QList<HttpOperationPtr> operations() const;
    int operationCount() const;

    // Told on the main thread of every answer (or failure) as the app takes
    // it in, just before its completion runs, with the request's address:
    // for benchmarks that time what the app does with an answer. Empty: none.
    static void setAnswerObserver(std::function<void(const QUrl&)> observer);

    // The multipart body and its Content-Type for a form (exposed for tests).
    static QByteArray multipartBody(const QList<QPair<QString, QString>>& fields,
                                    const QList<HttpFilePart>& files, const QByteArray& boundary);

private:
    std::shared_ptr<HttpSessionCore> d;
};

} // namespace kit
