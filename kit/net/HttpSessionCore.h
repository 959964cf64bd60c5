#pragma once
// The state behind an HttpSession: its network managers, the settings and
// the operation queue. Operations point back at it weakly, so a session can
// go while completions are still on their way.

#include "HttpOperation.h"
#include "TlsTrust.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace kit {

// See HttpSession::setAnswerObserver (main thread).
std::function<void(const QUrl&)>& answerObserver();

class HttpSessionCore : public std::enable_shared_from_this<HttpSessionCore> {
public:
    explicit HttpSessionCore(const QUrl& baseUrl);
    ~HttpSessionCore();

    HttpOperationPtr enqueue(HttpRequest request, HttpOperation::Completion completion);
    void cancel(const HttpOperationPtr& op);
    void cancelLast();
    void cancelAll();

    QUrl baseUrl;
    double timeout = 60;
    QStringList acceptedTypes{QStringLiteral("application/json"), QStringLiteral("text/json"),
                              QStringLiteral("text/javascript")};
    bool parsesJson = true;
    std::function<QVariant(const QByteArray&)> bodyReader;   // see HttpSession::setBodyReader
    int maxConcurrent = 4;
    qint64 maxResponseSize = 0;
    QMap<QString, QString> defaultHeaders;
    QList<HttpOperationPtr> queue;   // waiting and running, in order added
    std::function<bool()> startReady;                               // see HttpSession::setStartCondition
    std::function<void(std::function<void()>)> whenStartReady;

    // Starts what waits, as far as the limit and the start conditions allow.
    void startWaiting();

private:
    void start(const HttpOperationPtr& op);
    void armTimeout(const HttpOperationPtr& op);
    void onReplyFinished(const HttpOperationPtr& op);
    void parseAndFinish(const HttpOperationPtr& op, HttpResult result);
    void readAndFinish(const HttpOperationPtr& op, HttpResult result);
    // A body parsed or read elsewhere comes back to finish its operation on
    // the main queue; the operation stays running meanwhile (it can still be
    // cancelled), and nothing happens when it or its session is gone or it
    // was cancelled.
    static void finishOnMain(std::weak_ptr<HttpOperation> weak, std::weak_ptr<HttpSessionCore> weakCore,
                             HttpResult result);
    // Done with the operation's reply, which stays running (it can still be
    // cancelled) while its body is read elsewhere; it no longer times out.
    void releaseReply(const HttpOperationPtr& op);
    void fail(const HttpOperationPtr& op, HttpResult::Error error, const QString& message);
    // Takes the operation out of the queue and hands its result to the main
    // queue; later calls for the same operation do nothing.
    void finish(const HttpOperationPtr& op, HttpResult result);

    bool m_starting = false;
    bool m_startAgain = false;
    QNetworkAccessManager* manager(TlsTrust::Reach reach);

    // The session's own managers, for requests while the shared ones (see
    // HttpSessionCore.cpp) have no connection free for their host.
    QPointer<QNetworkAccessManager> m_own[2];
    // Managers no longer given requests: a request aborted before its answer
    // began (not yet written, or being written again on a new connection
    // after the peer dropped the first) can leave its half-open connection
    // in its manager for good, taking one of the connections a host may
    // have, or the next request given to that manager. Such a manager is
    // deleted (closing those connections) once its other replies are done.
    // Guarded: at the application's end every manager goes (see
    // HttpSessionCore.cpp), sessions that outlive it included.
    QList<QPointer<QNetworkAccessManager>> m_retired;
    void retireManagerOf(QNetworkReply* reply);
    void deleteIdleRetired();
    bool m_waitingForTrust = false;
    bool m_waitingForCondition = false;
};

} // namespace kit
