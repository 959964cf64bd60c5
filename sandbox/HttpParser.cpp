/*
 * Turns a stream of bytes into HTTP requests, one at a time. The caller asks wantedBytes() how
 * much to read, passes it to feed() and calls next(), which first waits for a whole header, has
 * parseHead() check it and set the body length, then waits for that many body bytes. The
 * half-built request is kept between calls, so input may be cut anywhere. The first error sticks:
 * from then on nothing is wanted or buffered and next() keeps reporting failure.
 */
#include "HttpParser.h"

#include <QUrl>

#include <utility>

namespace sandbox {

namespace {

bool isTokenChar(char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

// An empty string is no token; the header loop relies on this to refuse a line without a colon.
bool isToken(const QByteArray& s) {
    if (s.isEmpty()) return false;
    for (char c : s) {
        if (!isTokenChar(c)) return false;
    }
    return true;
}

// The bytes are read as unsigned: where char is signed, bytes from 0x80 up, as in UTF-8 text,
// would be negative and count as below 0x20. Tab is allowed.
bool hasControlCharacters(const QByteArray& s) {
    for (unsigned char c : s) {
        if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
    }
    return false;
}

} // namespace

HttpParser::HttpParser() : HttpParser(Limits{}) {}

HttpParser::HttpParser(Limits limits) : m_limits(limits) {}

void HttpParser::feed(const QByteArray& bytes) {
    if (m_errorStatus) return;
    m_buffer.append(bytes);
}

qsizetype HttpParser::wantedBytes() const {
    if (m_errorStatus) return 0;
    // The one byte above the limit lets next() see an oversized header. With a limit of 100 and
    // 100 bytes lacking the blank line, one more is wanted and the 101st brings 431; without it
    // the parser would want 0 bytes and wait for ever.
    const qsizetype cap = m_haveHead ? m_bodyLength : m_limits.maxHeaderBytes + 1;
    return qMax<qsizetype>(0, cap - m_buffer.size());
}

// A status other than 0 marks the parser as failed, so callers must pass a real one.
HttpParser::State HttpParser::fail(int status, const QString& text) {
    m_errorStatus = status;
    m_errorText = text;
    m_buffer.clear();
    return State::Failed;
}

HttpParser::State HttpParser::next(HttpRequest& out) {
    if (m_errorStatus) return State::Failed;
    if (!m_haveHead) {
        // Blank lines before a request line are tolerated.
        while (m_buffer.startsWith("\r\n")) m_buffer.remove(0, 2);
        const auto end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > m_limits.maxHeaderBytes)
                return fail(431, QStringLiteral("request header too large"));
            return State::NeedMore;
        }
        // The four bytes of the ending count too: with a limit of 100, an ending found at 96
        // passes and one at 97 is refused.
        if (end + 4 > m_limits.maxHeaderBytes)
            return fail(431, QStringLiteral("request header too large"));
        const QByteArray head = m_buffer.left(end);
        m_buffer.remove(0, end + 4);
        m_pending = HttpRequest{};
        // parseHead() has already called fail(), so the status and text are set.
        if (!parseHead(head, m_pending)) return State::Failed;
        m_haveHead = true;
        // One allocation for the whole body instead of doubling as it comes.
        if (m_bodyLength > m_buffer.size()) m_buffer.reserve(m_bodyLength);
    }
    // Without a body the length is 0, so the request is ready as soon as its header is.
    if (m_buffer.size() < m_bodyLength) return State::NeedMore;
    if (m_buffer.size() == m_bodyLength) {
        m_pending.body = std::exchange(m_buffer, QByteArray());   // no copy of a large body
    } else {
        // Bytes past the body belong to the next request and stay buffered for the next call.
        m_pending.body = m_buffer.left(m_bodyLength);
        m_buffer.remove(0, m_bodyLength);
    }
    m_haveHead = false;
    m_bodyLength = 0;
    out = std::move(m_pending);
    m_pending = HttpRequest{};
    return State::Ready;
}

bool HttpParser::parseHead(const QByteArray& head, HttpRequest& out) {
    const QList<QByteArray> lines = head.split('\n');
    // Every line must end in CR LF (the last one lost its CR LF to the split).
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        if (!last && !lines[i].endsWith('\r')) {
            fail(400, QStringLiteral("bare line feed in the header"));
            return false;
        }
    }
    auto lineAt = [&](qsizetype i) {
        QByteArray l = lines[i];
        if (l.endsWith('\r')) l.chop(1);
        return l;
    };

    const QByteArray requestLine = lineAt(0);
    const QList<QByteArray> parts = requestLine.split(' ');
    // split() keeps empty parts, so two spaces in a row make more than three parts and are
    // refused.
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty()) {
        fail(400, QStringLiteral("malformed request line"));
        return false;
    }
    out.method = parts[0];
    out.target = parts[1];
    out.version = parts[2];
    if (out.version != "HTTP/1.1" && out.version != "HTTP/1.0") {
        // Only something shaped like a version gets 505: "HTTP/2.0" has 8 characters, while
        // "HTTP/2" is answered 400.
        if (out.version.startsWith("HTTP/") && out.version.size() == 8)
            fail(505, QStringLiteral("HTTP version not supported"));
        else
            fail(400, QStringLiteral("malformed request line"));
        return false;
    }
    if (!out.target.startsWith('/') || hasControlCharacters(out.target)) {
        fail(400, QStringLiteral("request target must be an absolute path"));
        return false;
    }
    // The query is cut off before decoding, so an escaped question mark stays in the path:
    // "/a%3Fb?x=1" gives rawPath "/a%3Fb", path "/a?b" and query "x=1".
    const auto q = out.target.indexOf('?');
    out.rawPath = q < 0 ? out.target : out.target.left(q);
    out.path = QUrl::fromPercentEncoding(out.rawPath);
    if (q >= 0) out.query.setQuery(QString::fromUtf8(out.target.mid(q + 1)));

    // The request line is not counted as a field.
    if (lines.size() - 1 > m_limits.maxHeaderCount) {
        fail(431, QStringLiteral("too many header fields"));
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lineAt(i);
        if (line.startsWith(' ') || line.startsWith('\t')) {
            fail(400, QStringLiteral("folded header lines are not accepted"));
            return false;
        }
        const auto colon = line.indexOf(':');
        const QByteArray name = colon < 0 ? QByteArray() : line.left(colon);
        // Also refuses a space before the colon, since a space is no token character.
        if (!isToken(name)) {
            fail(400, QStringLiteral("malformed header field"));
            return false;
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (hasControlCharacters(value)) {
            fail(400, QStringLiteral("control character in a header value"));
            return false;
        }
        out.headers.append({name, value});
    }

    // Body framing: Content-Length only.
    qsizetype length = -1;
    // Looks at every field, so a repeated Content-Length is accepted only when its values agree: 5
    // and 5 pass, 5 and 6 give 400.
    for (const auto& h : out.headers) {
        if (h.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0
            && h.second.compare("identity", Qt::CaseInsensitive) != 0) {
            fail(501, QStringLiteral("transfer encodings are not supported; send Content-Length"));
            return false;
        }
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) != 0) continue;
        bool ok = !h.second.isEmpty();
        // Digits only, as toLongLong() would also take a sign, such as "+5".
        for (char c : h.second) ok = ok && c >= '0' && c <= '9';
        // At most 12 digits, which cannot overflow 64 bits; a longer value becomes -1 and gets
        // 400, not 413.
        const qsizetype value = ok && h.second.size() <= 12 ? h.second.toLongLong(&ok) : -1;
        if (!ok || value < 0 || (length >= 0 && length != value)) {
            fail(400, QStringLiteral("invalid Content-Length"));
            return false;
        }
        length = value;
    }
    if (length > m_limits.maxBodyBytes) {
        fail(413, QStringLiteral("request body too large"));
        return false;
    }
    // The -1 of a missing Content-Length passes the size check and means no body.
    m_bodyLength = length < 0 ? 0 : length;

    // HTTP/1.1 stays open unless told to close, HTTP/1.0 closes unless asked to stay. The word may
    // stand anywhere in the value, in any case.
    const QByteArray connection = out.header("Connection").toLower();
    if (out.version == "HTTP/1.0")
        out.keepAlive = connection.contains("keep-alive");
    else
        out.keepAlive = !connection.contains("close");
    return true;
}

} // namespace sandbox
