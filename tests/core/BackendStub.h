#pragma once
// A scripted HTTPS back-end on loopback for the client tests: records every
// request (headers, exact body), answers through a handler and can hold an
// answer back until released.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QSslServer;
class QSslSocket;

namespace coretest {

struct StubRequest {
    QByteArray method;
    QByteArray target;                     // path and query as sent
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    bool has(const QByteArray& name) const { return headers.contains(name.toLower()); }
    QString header(const QByteArray& name) const { return QString::fromUtf8(headers.value(name.toLower())); }
};

struct StubReply {
    int status = 200;
    QByteArray contentType = "application/json;charset=UTF-8";
    QByteArray body = R"({"code":"0","flag":"0"})";
    bool hold = false;   // answered only by release()
};

class BackendStub : public QObject {
public:
    BackendStub();
    ~BackendStub() override;

    QUrl baseUrl() const;
    std::function<StubReply(const StubRequest&)> handler;
    QList<StubRequest> requests;

    int heldCount() const { return int(m_held.size()); }
    void release();

    // Points the app's settings at this stub (base address, CA, back-end key).
    void install() const;

private:
    struct Conn {
        QPointer<QSslSocket> socket;
        QByteArray buffer;
    };
    void onReadable(Conn* c);
    void answer(Conn* c, const StubReply& reply);

    QSslServer* m_server = nullptr;
    QList<Conn*> m_conns;
    QList<QPair<Conn*, StubReply>> m_held;
};

// A reply with a JSON body.
StubReply json(const QByteArray& body, int status = 200);

} // namespace coretest
