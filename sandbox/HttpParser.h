#pragma once
// Cuts HTTP/1.1 requests out of the bytes of one connection: request line,
// header fields and a Content-Length body. Anything it cannot read safely
// becomes an error status for the connection to answer before closing.

#include "HttpRequest.h"

#include <QByteArray>

namespace sandbox {

class HttpParser {
public:
    struct Limits {
        qsizetype maxHeaderBytes = 64 * 1024;     // request line and fields together
        int maxHeaderCount = 100;
        qsizetype maxBodyBytes = 16 * 1024 * 1024;
    };
    enum class State { NeedMore, Ready, Failed };

    HttpParser();
    explicit HttpParser(Limits limits);

    void feed(const QByteArray& bytes);
    // Takes the next complete request out of the buffer. After Failed the
    // parser stays failed; the connection answers errorStatus() and closes.
    State next(HttpRequest& out);

    int errorStatus() const { return m_errorStatus; }
    const QString& errorText() const { return m_errorText; }
    qsizetype bufferedBytes() const { return m_buffer.size(); }
    const Limits& limits() const { return m_limits; }
    // True between a request's header and the end of its body.
    bool hasHead() const { return m_haveHead; }
    // The body length the header in hand announced (0 without one).
    qsizetype announcedBodyBytes() const { return m_haveHead ? m_bodyLength : 0; }
    // How many more bytes the request in progress can use: the rest of its
    // body, or before a header, up to one byte past the header limit (enough
    // for the limit to be seen). A reader that feeds no more than this never
    // buffers more than one request.
    qsizetype wantedBytes() const;

private:
    State fail(int status, const QString& text);
    bool parseHead(const QByteArray& head, HttpRequest& out);

    Limits m_limits;
    QByteArray m_buffer;
    bool m_haveHead = false;
    HttpRequest m_pending;
    qsizetype m_bodyLength = 0;
    int m_errorStatus = 0;
    QString m_errorText;
};

} // namespace sandbox
