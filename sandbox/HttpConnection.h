#pragma once
// One client connection of an HttpServer: reads requests one at a time,
// hands each to the server's handler and writes the answers in order
// (a delayed answer holds back the requests behind it).

#include "HttpParser.h"
#include "HttpResponse.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <functional>

namespace sandbox {

class HttpConnection : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    HttpConnection(QTcpSocket* socket, const Handler& handler, QObject* parent = nullptr);
    ~HttpConnection() override;

    void close();

signals:
    void closed();

private:
    void onReadyRead();
    void process();
    void answer(const HttpResponse& response, bool keepAlive);
    void answerError(int status, const QString& text);

    QPointer<QTcpSocket> m_socket;
    const Handler& m_handler;
    HttpParser m_parser;
    bool m_busy = false;
    bool m_closing = false;
};

} // namespace sandbox
