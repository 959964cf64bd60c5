// The report pictures' loader against a local server: which addresses it
// fetches, and what comes back for pictures, other bodies and large ones.

#include "records/ReportPictureLoader.h"

#include "kit/testing/TestHttpsServer.h"
#include "kit/testing/Testing.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

using namespace records;

namespace {

// Tests the picture loader from address check to decoded image, with pictures made in memory and
// local servers that answer the fetches. The static checks of addresses, decoding and origins need
// no server. The loading tests keep the returned tickets in a list while they wait, because
// dropping one cancels its fetch. Answers arrive through callbacks, so each test waits for their
// number before it looks at the results.
QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary, so it has finished with the image by the end of this statement,
    // before the image is saved.
    QPainter(&image).fillRect(0, 0, width / 2, height / 2, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray svg(int width, int height) {
    // Each arg() call fills every place with the lowest remaining number, so the width and height
    // reach both the drawing and its rectangle.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"#336699\"/></svg>")
        .arg(width)
        .arg(height)
        .toUtf8();
}

} // namespace

TEST(ReportPictureLoader, OnlyAbsoluteWebAddressesAreFetched) {
    struct Case {
        const char* address;
        bool fetched;
    };
    // Spaces around an address are tolerated. A relative path, another scheme or a missing host
    // makes the result an invalid URL.
    const Case cases[] = {
        {"https://127.0.0.1:8443/reportpages/a-1.svg", true},
        {"http://example.org/page.png", true},
        {"  https://example.org/page.png ", true},
        {"/reportpages/a-1.svg", false},
        {"reportpages/a-1.svg", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org/page.png", false},
        {"javascript:alert(1)", false},
        {"https:///nohost.png", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(ReportPictureLoader::pictureUrl(QString::fromUtf8(c.address)).isValid(), c.fetched);
    }
}

TEST(ReportPictureLoader, DecodesAtThePagesWidthAndRefusesWhatIsNoPicture) {
    // Scaled by 640 / 1600, the height 2400 becomes 960, so the proportions are kept.
    const QImage large = ReportPictureLoader::decode(png(1600, 2400), 640);
    EXPECT_EQ(large.size(), QSize(640, 960));
    // A smaller raster picture keeps its pixels; a drawing is drawn at the width.
    EXPECT_EQ(ReportPictureLoader::decode(png(300, 200), 640).size(), QSize(300, 200));
    // Drawn at twice its own width of 320, so the height 452 becomes 904.
    EXPECT_EQ(ReportPictureLoader::decode(svg(320, 452), 640).size(), QSize(640, 904));
    EXPECT_TRUE(ReportPictureLoader::decode(QByteArray("<html>not a picture</html>"), 640).isNull());
    EXPECT_TRUE(ReportPictureLoader::decode(QByteArray(), 640).isNull());
    // A picture whose header claims more pixels than any page needs is not
    // decoded at all.
    EXPECT_TRUE(ReportPictureLoader::decode(svg(20000, 20000), 640).isNull());
}

TEST(ReportPictureLoader, ATallNarrowDrawingTooLargeAtThePagesWidthIsRefusedNotSquashed) {
    // Each within the pixel limit as it is; drawn 1500 wide, the first two
    // are more than 2^31 high (the first wraps to 704 in 32 bits).
    struct Case {
        int width, height;
        QSize decoded;   // empty: refused
    };
    // At 1500 wide, 1 x 2863312 would be 4294968000 high, which is 2^32 + 704. 1 x 1000000 gives
    // 1500000000, which fits 32 bits but must be refused too. For 320 x 452 the exact height is
    // 2118.75, and the fraction is dropped.
    const Case cases[] = {
        {1, 2863312, {}},
        {1, 2000000, {}},
        {1, 1000000, {}},
        {20, 600, {}},   // 1500 x 45000: over the limit, though it fits 32 bits
        {320, 452, {1500, 2118}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("svg %1 x %2").arg(c.width).arg(c.height).toStdString());
        const QImage image = ReportPictureLoader::decode(svg(c.width, c.height), 1500);
        // A case written with {} holds a default QSize, which counts as empty and so means
        // refusal.
        if (c.decoded.isEmpty()) {
            EXPECT_TRUE(image.isNull()) << image.width() << " x " << image.height();
        } else {
            EXPECT_EQ(image.size(), c.decoded);
        }
    }
}

TEST(ReportPictureLoader, FetchesInTheBackgroundAndRefusesLargeOrForeignBodies) {
    kit::test::TestHttpsServer server(QStringLiteral("server"), false);
    const QByteArray good = png(800, 1000);
    server.handler = [&](const kit::test::ReceivedRequest& r) {
        kit::test::CannedReply reply;
        if (r.path() == "/good.png") {
            reply.contentType = "image/png";
            reply.body = good;
        } else if (r.path() == "/big.png") {
            // 20 MB that starts as a picture.
            reply.contentType = "image/png";
            // The first bytes are a complete PNG, so neither the content type nor the start of the
            // body gives a reason to refuse; the size has to.
            reply.body = good + QByteArray(20 * 1024 * 1024, 'x');
        } else if (r.path() == "/text") {
            reply.contentType = "text/html";
            reply.body = "<html>login</html>";
        } else if (r.path() == "/held.png") {
            reply.contentType = "image/png";
            reply.body = good;
            // Keeps the answer back until server.release(), so the ticket can be dropped while the
            // fetch is waiting.
            reply.hold = true;
        } else {
            reply.status = 404;
        }
        return reply;
    };
    ReportPictureLoader loader(640);
    QMap<QString, QImage> got;
    QList<ReportPictureLoader::Ticket> tickets;
    for (const char* path : {"/good.png", "/big.png", "/text", "/missing.png"}) {
        const QString name = QString::fromUtf8(path);
        // The name is captured by value because the callback runs after this turn of the loop has
        // ended.
        tickets.append(loader.load(server.url(name).toString(), [&got, name](const QImage& image) { got[name] = image; }));
    }
    tickets.append(loader.load(QStringLiteral("/relative.png"),
                               [&got](const QImage& image) { got[QStringLiteral("relative")] = image; }));
    // Four server paths and one relative address make five answers. Refused loads must call back
    // as well, with a null image, or this wait runs out.
    ASSERT_TRUE(kit::test::waitUntil([&] { return got.size() == 5; }, 20000));
    // The 800 x 1000 picture is reduced to 640 wide: 1000 × 640 / 800 = 800.
    EXPECT_EQ(got[QStringLiteral("/good.png")].size(), QSize(640, 800));
    for (const char* refused : {"/big.png", "/text", "/missing.png", "relative"}) {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(got[QString::fromUtf8(refused)].isNull());
    }

    // A dropped ticket cancels its fetch and its answer never comes.
    bool answered = false;
    auto held = loader.load(server.url(QStringLiteral("/held.png")).toString(), [&](const QImage&) { answered = true; });
    // The request must have reached the server before the ticket is dropped; otherwise the test
    // would not cover cancelling a fetch under way.
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 1; }));
    held.reset();
    server.release();
    // The condition never holds, so this waits the full 300 ms, giving a wrongly delivered answer
    // time to arrive. Its result is of no interest.
    kit::test::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(answered);
    EXPECT_EQ(loader.loadsUnderWay(), 0);
}

TEST(ReportPictureLoader, SendsTheLoginTokenToTheBackEndsOwnOriginAlone) {
    kit::test::TestHttpsServer backEnd(QStringLiteral("server"), false);
    kit::test::TestHttpsServer elsewhere(QStringLiteral("server"), false);
    const QByteArray good = png(40, 40);
    auto answer = [&](const kit::test::ReceivedRequest&) {
        kit::test::CannedReply reply;
        reply.contentType = "image/png";
        reply.body = good;
        return reply;
    };
    backEnd.handler = answer;
    elsewhere.handler = answer;
    QString token = QStringLiteral("T0K");
    ReportPictureLoader loader(640);
    // The token comes from a function that reads the variable at each call, so clearing it later
    // takes effect without another setSession(). The base path is /api/ while the pictures lie
    // under /reportpages/: the origin decides, not the path.
    loader.setSession(backEnd.url(QStringLiteral("/api/")), [&token] { return token; });
    int answered = 0;
    QList<ReportPictureLoader::Ticket> tickets;
    auto load = [&](const QUrl& url) { tickets.append(loader.load(url.toString(), [&](const QImage&) { ++answered; })); };
    load(backEnd.url(QStringLiteral("/reportpages/a-1.svg")));
    load(elsewhere.url(QStringLiteral("/reportpages/a-1.svg")));
    // Both answers must be in before the token is cleared, so that the first requests are certain
    // to belong to the signed-in state.
    ASSERT_TRUE(kit::test::waitUntil([&] { return answered == 2; }, 20000));
    // Signed out: no header at all.
    token = QString();
    load(backEnd.url(QStringLiteral("/reportpages/a-2.svg")));
    ASSERT_TRUE(kit::test::waitUntil([&] { return answered == 3; }, 20000));

    // The back end receives the signed-in request first and the signed-out one second, which the
    // indexes below rely on.
    ASSERT_EQ(backEnd.requests.size(), 2);
    EXPECT_EQ(backEnd.requests[0].header("authentication"), QStringLiteral("T0K"));
    EXPECT_FALSE(backEnd.requests[1].has("authentication"));
    ASSERT_EQ(elsewhere.requests.size(), 1);
    EXPECT_FALSE(elsewhere.requests[0].has("authentication"));

    // Scheme, host and port must all agree. Host names compare without regard to case, and a
    // missing port equals the scheme's default, 443 for https. An empty base address matches
    // nothing here.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } origins[] = {
        {"https://127.0.0.1:8443/reportpages/x", "https://127.0.0.1:8443/", true},
        {"https://EXAMPLE.org/x", "https://example.org:443/api/", true},
        {"https://127.0.0.1:8444/x", "https://127.0.0.1:8443/", false},
        {"http://127.0.0.1:8443/x", "https://127.0.0.1:8443/", false},
        {"https://127.0.0.2:8443/x", "https://127.0.0.1:8443/", false},
        {"https://127.0.0.1:8443/x", "", false},
    };
    for (const auto& o : origins) {
        SCOPED_TRACE(o.a);
        EXPECT_EQ(ReportPictureLoader::sameOrigin(QUrl(QString::fromLatin1(o.a)), QUrl(QString::fromLatin1(o.b))), o.same);
    }
}
