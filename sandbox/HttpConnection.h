#pragma once
// One client connection of an HttpServer: reads requests one at a time,
// hands each to the server's handler and writes the answers in order
// (a delayed answer holds back the requests behind it).
//
// A connection reads from its socket only what the request in hand can use
// (its header, then exactly its announced body), so the bytes it holds stay
// within one request; a body is held only while the server's byte budget
// has room for it (else 503). A request must arrive whole within the read
// time-out (else 408), the first request within the first-request time-out
// of the connection's start (its TLS handshake done; else 408, or a close
// when nothing came), and a kept-alive connection with nothing to do is
// closed after the idle time-out; all run on the kit clock. A socket error
// (a TLS record that does not decrypt, say) closes the connection.
//
// An answer with work off the thread (HttpResponse::offThread) has it run
// on the server's worker pool; the connection waits for it like for a
// delayed answer, holding its request body's room in the budget meanwhile.

#include "HttpParser.h"
#include "HttpResponse.h"

#include "kit/foundation/Clock.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <functional>
#include <memory>

class QThreadPool;

namespace sandbox {

struct HttpLimits {
    HttpParser::Limits request;                      // one request's header and body
    double readTimeoutSeconds = 30;                  // a request's first byte to its last; 0: none
    double firstRequestTimeoutSeconds = 3;           // the connection's start to its first whole request; 0: none
    double idleTimeoutSeconds = 120;                 // a kept-alive connection between requests; 0: none
    int maxConnections = 128;                        // more wait (TLS) or are answered 503 and closed
    int maxConnectionsPerPeer = 64;                  // of those, one peer address's
    double handshakeTimeoutSeconds = 3;              // a TLS handshake, real time
    qsizetype maxBodyBytesHeld = 64 * 1024 * 1024;   // request bodies of all connections together
};

// The bytes of request bodies the connections of one server hold together.
struct HttpByteBudget {
    qsizetype limit = 0;
    qsizetype used = 0;
};

class HttpConnection : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // `closeAfterAnswer`, asked at each answer: true closes the connection
    // after it, as if the peer had asked for that. `workers` runs answers'
    // work off the thread, and `home` (living on this thread at least as
    // long as `workers` runs anything) takes their results back.
    HttpConnection(QTcpSocket* socket, const Handler& handler, const HttpLimits& limits,
                   std::shared_ptr<HttpByteBudget> budget, QObject* parent = nullptr,
                   std::function<bool()> closeAfterAnswer = {}, QThreadPool* workers = nullptr,
                   QObject* home = nullptr);
    ~HttpConnection() override;

    void close();
    // Closed, or closing once its last answer is out.
    bool isClosing() const { return m_closing || m_finished; }
    // Bytes read from the peer and not yet handled, Qt's socket buffer included.
    qsizetype bufferedBytes() const;
    const QHostAddress& peer() const { return m_peer; }

signals:
    void closed();

private:
    enum class Wait { None, Idle, Read };

    void pump();
    bool process();   // true when it took a request out
    bool holdBody(qsizetype bytes);
    // Answers now (true), or later: after its work off the thread or its delay.
    bool respond(HttpResponse response, bool keepAlive);
    void answer(const HttpResponse& response, bool keepAlive);
    void answerError(int status, const QString& text);
    void rearmTimer();
    void arm(Wait wait, double seconds);
    void cancelTimer();
    void onTimer(Wait wait);
    void onFirstRequestTimer();
    void finish();

    QPointer<QTcpSocket> m_socket;
    const Handler& m_handler;
    HttpLimits m_limits;
    std::shared_ptr<HttpByteBudget> m_budget;
    HttpParser m_parser;
    qsizetype m_bodyHeld = 0;
    kit::WorkId m_timer = 0;
    kit::WorkId m_firstRequestTimer = 0;
    QHostAddress m_peer;
    QThreadPool* m_workers = nullptr;
    QPointer<QObject> m_home;
    Wait m_wait = Wait::None;
    bool m_busy = false;
    bool m_closing = false;
    bool m_finished = false;
    std::function<bool()> m_closeAfterAnswer;
};

} // namespace sandbox
