#include "HttpSessionCore.h"

#include "HttpSession.h"
#include "NetworkThread.h"
#include "TlsTrust.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Json.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QThreadPool>
#include <algorithm>
#include <utility>

namespace kit {

namespace {

QByteArray makeBoundary() {
    QByteArray raw(12, Qt::Uninitialized);
    for (auto& c : raw) c = char(QRandomGenerator::global()->bounded(256));
    return "Boundary+" + raw.toHex().toUpper();
}

bool hasHeader(const QMap<QString, QString>& headers, const QString& name) {
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString mediaType(const QString& contentType) {
    return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

// Connections Qt keeps open to one host (scheme, name and port) at a time
// for a manager over HTTP/1.1; further requests wait inside it for one.
constexpr int kConnectionsPerHost = 6;

bool sameHost(const QUrl& a, const QUrl& b) {
    return a.port(-1) == b.port(-1) && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0;
}

// Drops what this file connected to a reply (every connection has the reply
// itself as its context) and nothing else: Qt's own connections of the reply
// carry an abort to the connection's thread. Cutting those too left an
// aborted request running on the wire, and its late error reached a reply
// already finished ("this method must only be called once").
void detachFromReply(QNetworkReply* reply) { QObject::disconnect(reply, nullptr, reply, nullptr); }

// Deletes the managers of `retired` none of whose replies still run.
void deleteIdle(QList<QPointer<QNetworkAccessManager>>& retired) {
    for (auto it = retired.begin(); it != retired.end();) {
        if (!*it) {
            it = retired.erase(it);
            continue;
        }
        const auto replies = (*it)->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
        if (std::any_of(replies.cbegin(), replies.cend(), [](QNetworkReply* r) { return r->isRunning(); })) {
            ++it;
        } else {
            (*it)->deleteLater();
            it = retired.erase(it);
        }
    }
}

// Every manager made, sessions' and shared ones. Qt runs a manager's
// connections (TLS handshakes included) on a thread of the manager's own,
// which only deleting the manager stops and joins. Managers that are never
// deleted (shared ones, those of sessions that live as long as the process)
// would keep that thread running a handshake into the process's exit, after
// the TLS library has been cleaned up, and crash it. So when the application
// object goes, every manager still there is deleted first: its replies are
// dropped (nobody is left to take their results) and its thread joined.
// Main thread only.
QList<QPointer<QNetworkAccessManager>> g_managers;
bool g_endRegistered = false;

void endAllConnections() {
    g_endRegistered = false;
    const QList<QPointer<QNetworkAccessManager>> managers = std::exchange(g_managers, {});
    for (const QPointer<QNetworkAccessManager>& manager : managers) delete manager.data();
}

QNetworkAccessManager* newManager() {
    auto* manager = new QNetworkAccessManager;
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    g_managers.removeAll(nullptr);
    g_managers.append(manager);
    if (!g_endRegistered && QCoreApplication::instance()) {
        // Called at the start of the application object's destructor, while
        // the threads and objects the managers use still exist.
        qAddPostRoutine(endAllConnections);
        g_endRegistered = true;
    }
    return manager;
}

// The managers all sessions share, for each reach of trust, so that a
// request goes over a kept-alive connection any session opened to its host
// (no new TLS handshake) instead of over a connection of its session's own.
// A session gives a shared manager a request only while it has a connection
// free for that host; otherwise the request goes over the session's own
// manager. So requests a peer never answers hold at most the shared
// managers' connections to that peer, and never make another session's
// request wait behind them.
//
// A manager runs the TLS handshakes of all its connections on one thread, one
// after the other. Requests that start together (the launch's) are spread
// over a few managers, so that their handshakes run side by side; a request
// that finds a manager with nothing running to its host goes there, the
// first such one first, which keeps reusing its kept-alive connection.
// Main thread only.
constexpr int kSharedLanes = 3;

struct SharedManagers {
    QPointer<QNetworkAccessManager> current[2][kSharedLanes];
    // The trust the current managers' connections were verified with: a
    // change of trust starts new managers, so no connection verified under
    // the old one is used again.
    QSslConfiguration madeFor[2];
    // No longer given requests (see HttpSessionCore::m_retired); deleted
    // once their replies are done.
    QList<QPointer<QNetworkAccessManager>> retired;

    void retire(int reach) {
        for (QPointer<QNetworkAccessManager>& manager : current[reach]) {
            if (manager) retired.append(manager);
            manager = nullptr;
        }
    }
    void retireAll() {
        retire(0);
        retire(1);
        deleteIdle(retired);
    }
};

SharedManagers& shared() {
    static SharedManagers managers;
    // Each test starts with no connections kept from the one before.
    static const bool registered = registerStateReset(StateLayer::Network, "shared connections", [] { managers.retireAll(); });
    (void)registered;
    return managers;
}

// Requests of `manager` to the host of `url` still running.
qsizetype runningTo(QNetworkAccessManager* manager, const QUrl& url) {
    const auto replies = manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
    return std::count_if(replies.cbegin(), replies.cend(),
                         [&url](QNetworkReply* r) { return r->isRunning() && sameHost(r->url(), url); });
}

// The shared manager for a request to `url` with `conf`, or nullptr while
// all their connections to that host are taken.
QNetworkAccessManager* sharedManager(const QUrl& url, TlsTrust::Reach reach, const QSslConfiguration& conf) {
    if (!QCoreApplication::instance()) return nullptr;
    SharedManagers& s = shared();
    const int i = reach == TlsTrust::Reach::WithSystem ? 1 : 0;
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (tls && !s.madeFor[i].isNull() && !(s.madeFor[i] == conf)) {
        s.retire(i);
        s.madeFor[i] = QSslConfiguration();
    }
    if (tls && s.madeFor[i].isNull()) s.madeFor[i] = conf;
    // The first manager with nothing running to that host; else a new one
    // while there is room; else the least busy one with a connection free.
    QNetworkAccessManager* leastBusy = nullptr;
    qsizetype fewest = kConnectionsPerHost;
    for (QPointer<QNetworkAccessManager>& lane : s.current[i]) {
        if (!lane) continue;
        const qsizetype running = runningTo(lane, url);
        if (running == 0) return lane;
        if (running < fewest) {
            fewest = running;
            leastBusy = lane;
        }
    }
    for (QPointer<QNetworkAccessManager>& lane : s.current[i]) {
        if (!lane) {
            lane = newManager();
            return lane;
        }
    }
    return leastBusy;
}

} // namespace

HttpSessionCore::HttpSessionCore(const QUrl& base) : baseUrl(base) {}

HttpSessionCore::~HttpSessionCore() {
    for (const QPointer<QNetworkAccessManager>& own : m_own) delete own.data();
    for (const QPointer<QNetworkAccessManager>& retired : m_retired) delete retired.data();
}

void HttpSessionCore::retireManagerOf(QNetworkReply* reply) {
    for (QPointer<QNetworkAccessManager>& own : m_own) {
        if (own && reply->manager() == own) {
            m_retired.append(own);
            own = nullptr;
        }
    }
    SharedManagers& s = shared();
    for (auto& lanes : s.current) {
        for (QPointer<QNetworkAccessManager>& manager : lanes) {
            if (manager && reply->manager() == manager) {
                s.retired.append(manager);
                manager = nullptr;
            }
        }
    }
}

void HttpSessionCore::deleteIdleRetired() {
    deleteIdle(m_retired);
    deleteIdle(shared().retired);
}

QNetworkAccessManager* HttpSessionCore::manager(TlsTrust::Reach reach) {
    // Made with the first request that starts (after the trusted
    // certificates are ready), not with the session; a second one for the
    // wider trust (a manager keeps the trust its connection to a host was
    // made with).
    QPointer<QNetworkAccessManager>& own = m_own[reach == TlsTrust::Reach::WithSystem ? 1 : 0];
    if (!own) own = newManager();
    return own;
}

HttpOperationPtr HttpSessionCore::enqueue(HttpRequest request, HttpOperation::Completion completion) {
    HttpOperationPtr op(new HttpOperation(std::move(request), std::move(completion), weak_from_this()));
    op->m_timeout = op->m_request.timeout > 0 ? op->m_request.timeout : timeout;
    queue.append(op);
    startWaiting();
    return op;
}

void HttpSessionCore::startWaiting() {
    // Starting can finish an operation at once (a bad address), which comes
    // back here; the outer loop picks that up.
    if (m_starting) {
        m_startAgain = true;
        return;
    }
    // Nothing starts before the trusted certificates are set up (on a
    // worker); then everything starts in the order it was added.
    if (!TlsTrust::isReady()) {
        const bool anyWaiting = std::any_of(queue.cbegin(), queue.cend(), [](const HttpOperationPtr& op) {
            return op->m_state == HttpOperation::State::Waiting;
        });
        if (anyWaiting && !m_waitingForTrust) {
            m_waitingForTrust = true;
            std::weak_ptr<HttpSessionCore> weakCore = weak_from_this();
            TlsTrust::whenReady([weakCore] {
                if (auto core = weakCore.lock()) {
                    core->m_waitingForTrust = false;
                    core->startWaiting();
                }
            });
        }
        return;
    }
    if (startReady && !startReady()) {
        const bool anyWaiting = std::any_of(queue.cbegin(), queue.cend(), [](const HttpOperationPtr& op) {
            return op->m_state == HttpOperation::State::Waiting;
        });
        if (anyWaiting && !m_waitingForCondition && whenStartReady) {
            m_waitingForCondition = true;
            std::weak_ptr<HttpSessionCore> weakCore = weak_from_this();
            whenStartReady([weakCore] {
                if (auto core = weakCore.lock()) {
                    core->m_waitingForCondition = false;
                    core->startWaiting();
                }
            });
        }
        return;
    }
    m_starting = true;
    do {
        m_startAgain = false;
        int running = 0;
        HttpOperationPtr next;
        for (const auto& op : queue) {
            if (op->m_state == HttpOperation::State::Running) ++running;
            else if (op->m_state == HttpOperation::State::Waiting && !next) next = op;
        }
        if (next && running < std::max(1, maxConcurrent)) {
            start(next);
            m_startAgain = true;
        }
    } while (m_startAgain);
    m_starting = false;
}

void HttpSessionCore::start(const HttpOperationPtr& op) {
    op->m_state = HttpOperation::State::Running;
    const HttpRequest& r = op->m_request;
    QUrl url = r.url;
    QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        fail(op, HttpResult::Error::Transport,
             QStringLiteral("unsupported address: %1").arg(url.toDisplayString()));
        return;
    }

    QNetworkRequest req(url);
    req.setTransferTimeout(0);   // the kit clock keeps time
    // HTTP/1.1: requests of one session run side by side from the first one
    // on, not behind a protocol negotiation.
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const TlsTrust::Reach reach = op->m_withSystemTrust ? TlsTrust::Reach::WithSystem : TlsTrust::Reach::Configured;
    const QSslConfiguration conf = scheme == QLatin1String("https") ? TlsTrust::clientConfiguration(reach) : QSslConfiguration();
    if (scheme == QLatin1String("https")) req.setSslConfiguration(conf);

    QMap<QString, QString> headers = defaultHeaders;
    auto put = [&headers](const QString& name, const QString& value) {
        for (auto d = headers.begin(); d != headers.end();) {
            if (d.key().compare(name, Qt::CaseInsensitive) == 0) d = headers.erase(d);
            else ++d;
        }
        headers.insert(name, value);
    };
    for (auto it = r.headers.cbegin(); it != r.headers.cend(); ++it) put(it.key(), it.value());
    for (auto it = r.lateHeaders.cbegin(); it != r.lateHeaders.cend(); ++it) {
        const QString value = it.value() ? it.value()() : QString();
        if (!value.isNull()) put(it.key(), value);
    }

    QByteArray body;
    bool post = r.method == HttpRequest::Method::Post;
    if (post && r.isMultipart()) {
        QByteArray boundary = makeBoundary();
        body = HttpSession::multipartBody(r.formFields, r.files, boundary);
        for (auto d = headers.begin(); d != headers.end();) {
            if (d.key().compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0) d = headers.erase(d);
            else ++d;
        }
        headers.insert(QStringLiteral("Content-Type"),
                       QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(boundary));
    } else if (r.body) {
        body = *r.body;
        if (!hasHeader(headers, QStringLiteral("Content-Type")))
            headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    }
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        req.setRawHeader(it.key().toUtf8(), it.value().toUtf8());

    QNetworkAccessManager* nam = sharedManager(url, reach, conf);
    if (!nam) nam = manager(reach);
    QNetworkReply* reply = nullptr;
    if (post) reply = nam->post(req, body);
    else if (r.body) reply = nam->sendCustomRequest(req, "GET", body);
    else reply = nam->get(req);
    op->m_reply = reply;

    std::weak_ptr<HttpOperation> weak = op;
    std::weak_ptr<HttpSessionCore> weakCore = weak_from_this();
    QObject::connect(reply, &QNetworkReply::finished, reply, [weak, weakCore] {
        auto o = weak.lock();
        auto core = weakCore.lock();
        if (o && core) core->onReplyFinished(o);
    });
    auto progress = [weak, weakCore](qint64 done, qint64) {
        auto o = weak.lock();
        auto core = weakCore.lock();
        if (!o || !core || o->m_state != HttpOperation::State::Running) return;
        core->armTimeout(o);
        if (core->maxResponseSize > 0 && o->m_reply && done > core->maxResponseSize)
            core->fail(o, HttpResult::Error::TooLarge, QStringLiteral("reply larger than allowed"));
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak] {
        if (auto o = weak.lock()) o->m_answerBegun = true;
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [weak, weakCore](qint64, qint64) {
                         auto o = weak.lock();
                         auto core = weakCore.lock();
                         if (o && core && o->m_state == HttpOperation::State::Running) core->armTimeout(o);
                     });
    armTimeout(op);
}

void HttpSessionCore::armTimeout(const HttpOperationPtr& op) {
    auto& s = Scheduler::instance();
    if (op->m_timeoutWork) s.cancel(op->m_timeoutWork);
    std::weak_ptr<HttpOperation> weak = op;
    std::weak_ptr<HttpSessionCore> weakCore = weak_from_this();
    op->m_timeoutWork = s.schedule(op->m_timeout, [weak, weakCore] {
        auto o = weak.lock();
        auto core = weakCore.lock();
        if (!o || !core || o->m_state != HttpOperation::State::Running) return;
        o->m_timeoutWork = 0;
        core->fail(o, HttpResult::Error::TimedOut, QStringLiteral("the request timed out"));
    });
}

void HttpSessionCore::onReplyFinished(const HttpOperationPtr& op) {
    QNetworkReply* reply = op->m_reply;
    if (!reply || op->m_state != HttpOperation::State::Running) return;

    HttpResult result;
    result.url = op->m_request.url;
    result.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = QString::fromUtf8(reply->rawHeader("Content-Type"));
    result.body = reply->readAll();
    QNetworkReply::NetworkError netError = reply->error();

    if (netError == QNetworkReply::SslHandshakeFailedError && !op->m_withSystemTrust && TlsTrust::hasExtraAuthorities()) {
        // Only the back-end's own authority was trusted: try once more with
        // the system's trusted besides (a failed handshake sent nothing).
        op->m_withSystemTrust = true;
        op->m_answerBegun = false;
        detachFromReply(reply);
        reply->deleteLater();
        op->m_reply = nullptr;
        std::weak_ptr<HttpOperation> weak = op;
        std::weak_ptr<HttpSessionCore> weakCore = weak_from_this();
        TlsTrust::whenReady([weak, weakCore] {
            auto o = weak.lock();
            auto core = weakCore.lock();
            if (o && core && o->m_state == HttpOperation::State::Running) core->start(o);
        }, TlsTrust::Reach::WithSystem);
        return;
    }
    if (result.statusCode == 0 || (netError != QNetworkReply::NoError && result.statusCode / 100 == 2)) {
        bool tls = netError == QNetworkReply::SslHandshakeFailedError;
        result.error = tls ? HttpResult::Error::Tls : HttpResult::Error::Transport;
        result.errorMessage = reply->errorString();
    } else if (result.statusCode / 100 != 2) {
        result.error = HttpResult::Error::Status;
        result.errorMessage = QStringLiteral("the server answered with status %1").arg(result.statusCode);
    } else if (maxResponseSize > 0 && result.body.size() > maxResponseSize) {
        result.error = HttpResult::Error::TooLarge;
        result.errorMessage = QStringLiteral("reply larger than allowed");
    } else if (!acceptedTypes.isEmpty() && !acceptedTypes.contains(mediaType(result.contentType))) {
        result.error = HttpResult::Error::ContentType;
        result.errorMessage = QStringLiteral("unacceptable content type \"%1\"").arg(result.contentType);
    } else if (bodyReader) {
        readAndFinish(op, std::move(result));
        return;
    } else if (parsesJson) {
        parseAndFinish(op, std::move(result));
        return;
    }
    finish(op, std::move(result));
}

void HttpSessionCore::releaseReply(const HttpOperationPtr& op) {
    if (op->m_timeoutWork) Scheduler::instance().cancel(op->m_timeoutWork);
    op->m_timeoutWork = 0;
    if (QNetworkReply* reply = op->m_reply) {
        op->m_reply = nullptr;
        detachFromReply(reply);
        reply->deleteLater();
    }
}

void HttpSessionCore::finishOnMain(std::weak_ptr<HttpOperation> weak, std::weak_ptr<HttpSessionCore> weakCore,
                                   HttpResult result) {
    kit::async([weak = std::move(weak), weakCore = std::move(weakCore), result = std::move(result)]() mutable {
        auto o = weak.lock();
        auto core = weakCore.lock();
        if (o && core && o->m_state == HttpOperation::State::Running) core->finish(o, std::move(result));
    });
}

void HttpSessionCore::readAndFinish(const HttpOperationPtr& op, HttpResult result) {
    // Read on a worker of the shared pool (bodies side by side), straight
    // from the reply's end rather than after a turn of the main queue.
    releaseReply(op);
    QThreadPool::globalInstance()->start([weak = std::weak_ptr<HttpOperation>(op), weakCore = weak_from_this(),
                                          reader = bodyReader, result = std::move(result)]() mutable {
        result.value = reader(result.body);
        finishOnMain(std::move(weak), std::move(weakCore), std::move(result));
    });
}

void HttpSessionCore::parseAndFinish(const HttpOperationPtr& op, HttpResult result) {
    // Parsed on the network thread.
    releaseReply(op);
    NetworkThread::post([weak = std::weak_ptr<HttpOperation>(op), weakCore = weak_from_this(),
                         result = std::move(result)]() mutable {
        json::ParseError perr;
        auto parsed = json::parse(result.body, &perr);
        if (!parsed) {
            result.error = HttpResult::Error::Parse;
            result.errorMessage = QStringLiteral("the reply is not JSON: %1").arg(perr.message);
        } else {
            result.json = std::move(*parsed);
        }
        finishOnMain(std::move(weak), std::move(weakCore), std::move(result));
    });
}

void HttpSessionCore::fail(const HttpOperationPtr& op, HttpResult::Error error, const QString& message) {
    HttpResult result;
    result.url = op->m_request.url;
    result.error = error;
    result.errorMessage = message;
    if (error == HttpResult::Error::Cancelled) op->m_cancelled = true;
    finish(op, std::move(result));
}

void HttpSessionCore::finish(const HttpOperationPtr& opRef, HttpResult result) {
    HttpOperationPtr op = opRef;   // the reference may point into the queue
    if (op->m_state == HttpOperation::State::Finished) return;
    op->m_state = HttpOperation::State::Finished;
    if (op->m_timeoutWork) Scheduler::instance().cancel(op->m_timeoutWork);
    op->m_timeoutWork = 0;
    if (QNetworkReply* reply = op->m_reply) {
        op->m_reply = nullptr;
        detachFromReply(reply);
        if (reply->isRunning()) {
            if (!op->m_answerBegun) retireManagerOf(reply);
            reply->abort();
        }
        reply->deleteLater();
    }
    deleteIdleRetired();
    queue.removeAll(op);
    HttpOperation::Completion completion = std::move(op->m_completion);
    op->m_completion = nullptr;
    if (completion) {
        kit::async([completion = std::move(completion), result = std::move(result)] {
            if (const auto& observer = answerObserver()) observer(result.url);
            completion(result);
        });
    }
    startWaiting();
}

void HttpSessionCore::cancel(const HttpOperationPtr& op) {
    if (op->m_state == HttpOperation::State::Finished) return;
    fail(op, HttpResult::Error::Cancelled, QStringLiteral("cancelled"));
}

void HttpSessionCore::cancelLast() {
    if (queue.isEmpty()) return;
    HttpOperationPtr last = queue.last();
    cancel(last);
}

void HttpSessionCore::cancelAll() {
    // Waiting ones first, so cancelling a running one starts none of them.
    const auto ops = queue;
    for (const auto& op : ops)
        if (op->m_state == HttpOperation::State::Waiting) cancel(op);
    const auto rest = queue;
    for (const auto& op : rest) cancel(op);
}

} // namespace kit
