/*
 * Checks how HttpParser turns raw bytes into requests and how HttpResponse writes an answer. The
 * parser is fed bytes in pieces of any size and asked for the next request: it wants more, has one
 * ready, or has failed. The tests cover a request that arrives byte by byte, several in one piece,
 * and malformed or oversized ones with the status each must give. Failure is final for a parser,
 * so each bad case gets a new one.
 */
#include "sandbox/HttpParser.h"
#include "sandbox/HttpResponse.h"

#include <gtest/gtest.h>

using sandbox::HttpParser;
using sandbox::HttpRequest;

namespace {

// Asks once after a single feed, so a failure has to show at the first call.
HttpParser::State parseAll(HttpParser& parser, const QByteArray& bytes, HttpRequest& out) {
    parser.feed(bytes);
    return parser.next(out);
}

} // namespace

TEST(HttpParser, ReadsRequestLineHeadersQueryAndBodyFedByteByByte) {
    const QByteArray raw =
        "POST /map/nearby%20x?keyword=%E8%8D%AF%E5%BA%97&lat=30.1 HTTP/1.1\r\n"
        "Host: 127.0.0.1\r\n"
        "content-length: 7\r\n"
        "X-Empty:\r\n"
        "\r\n"
        "{\"a\":1}";
    HttpParser parser;
    HttpRequest request;
    HttpParser::State state = HttpParser::State::NeedMore;
    for (char c : raw) {
        // Stands at the top of the loop, so a request reported before its last byte fails here.
        // Ready may come after the final brace and no sooner.
        ASSERT_EQ(state, HttpParser::State::NeedMore);
        parser.feed(QByteArray(1, c));
        state = parser.next(request);
    }
    ASSERT_EQ(state, HttpParser::State::Ready);
    EXPECT_EQ(request.method, "POST");
    // The %20 is decoded in the path, and the query is cut off from it.
    EXPECT_EQ(request.path, QStringLiteral("/map/nearby x"));
    EXPECT_EQ(request.queryValue(QStringLiteral("keyword")), QStringLiteral("药店"));
    EXPECT_EQ(request.queryValue(QStringLiteral("lat")), QStringLiteral("30.1"));
    EXPECT_EQ(request.header("Content-Length"), "7");
    // A header with no value still counts as present, and the letter case of the name does not
    // matter, here or above.
    EXPECT_TRUE(request.hasHeader("x-empty"));
    EXPECT_EQ(request.body, "{\"a\":1}");
    EXPECT_TRUE(request.keepAlive);
    // The bytes of a finished request leave the buffer, so nothing is left to be read as the start
    // of another one.
    EXPECT_EQ(parser.bufferedBytes(), 0);
}

TEST(HttpParser, CutsPipelinedRequestsAndReadsConnectionHeader) {
    HttpParser parser;
    // HTTP/1.1 keeps the connection unless told to close it, while HTTP/1.0 closes it unless told
    // to keep it. The three whole requests cover both defaults' overrides and the plain 1.0 case.
    parser.feed("GET /a HTTP/1.1\r\nConnection: close\r\n\r\n"
                "GET /b HTTP/1.0\r\n\r\n"
                "GET /c HTTP/1.0\r\nConnection: keep-alive\r\n\r\nGET /d");
    HttpRequest r;
    ASSERT_EQ(parser.next(r), HttpParser::State::Ready);
    EXPECT_EQ(r.path, QStringLiteral("/a"));
    EXPECT_FALSE(r.keepAlive);
    ASSERT_EQ(parser.next(r), HttpParser::State::Ready);
    EXPECT_EQ(r.path, QStringLiteral("/b"));
    EXPECT_FALSE(r.keepAlive);
    ASSERT_EQ(parser.next(r), HttpParser::State::Ready);
    EXPECT_EQ(r.path, QStringLiteral("/c"));
    EXPECT_TRUE(r.keepAlive);
    // The fourth request has no end of line yet, so the parser waits for the rest.
    EXPECT_EQ(parser.next(r), HttpParser::State::NeedMore);
}

TEST(HttpParser, RefusesWhatItCannotReadSafely) {
    struct Case {
        const char* name;
        QByteArray raw;
        int status;
    };
    // Used with and without the blank line that ends a header. The second case must be refused by
    // size alone, or a peer could make the buffer grow without end.
    const QByteArray huge(70 * 1024, 'a');
    // The status tells the kinds of refusal apart: 400 for bad syntax, 505 for the version, 413
    // for a body length over the limit, 501 for chunked bodies and 431 for the header size.
    const Case cases[] = {
        {"garbage line", "hello\r\n\r\n", 400},
        {"absolute-form target", "GET http://x/ HTTP/1.1\r\n\r\n", 400},
        {"unknown version", "GET / HTTP/2.0\r\n\r\n", 505},
        {"not http", "GET / FTP/1.0\r\n\r\n", 400},
        {"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
        {"no colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", 400},
        {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", 400},
        {"bare line feed", "GET / HTTP/1.1\nHost: x\r\n\r\n", 400},
        {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"length with letters", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
        {"conflicting lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"body over the limit", "POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n", 413},
        {"chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"header too large", "GET / HTTP/1.1\r\nA: " + huge + "\r\n\r\n", 431},
        {"endless header", "GET / HTTP/1.1\r\nA: " + huge, 431},
        {"control character in target", "GET /a\x01 HTTP/1.1\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        HttpParser parser;
        HttpRequest r;
        EXPECT_EQ(parseAll(parser, c.raw, r), HttpParser::State::Failed) << c.name;
        EXPECT_EQ(parser.errorStatus(), c.status) << c.name;
        // Once failed, it stays failed.
        parser.feed("GET / HTTP/1.1\r\n\r\n");
        // A good request follows the bad one. Where a broken request ends is not known, so the
        // bytes after it must not be taken for a new one.
        EXPECT_EQ(parser.next(r), HttpParser::State::Failed) << c.name;
    }
}

TEST(HttpResponse, WritesStatusLengthAndConnection) {
    const auto r = sandbox::HttpResponse::json(QVariantMap{{QStringLiteral("a"), 1}});
    const QByteArray keep = r.serialize(true);
    EXPECT_TRUE(keep.startsWith("HTTP/1.1 200 OK\r\n"));
    // The body {"a":1} is 7 bytes long.
    EXPECT_TRUE(keep.contains("Content-Length: 7\r\n"));
    EXPECT_TRUE(keep.contains("Connection: keep-alive\r\n"));
    EXPECT_TRUE(keep.endsWith("\r\n\r\n{\"a\":1}"));
    EXPECT_TRUE(r.serialize(false).contains("Connection: close\r\n"));
}
