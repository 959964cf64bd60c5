#include "FakeImageLoader.h"
#include "kit/foundation/Bundle.h"
#include "kit/ui/ImageView.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace kit;

namespace {
struct ImageFiles : ::testing::Test {
    QTemporaryDir dir;
    QString oldPath;
    void SetUp() override {
        oldPath = Bundle::resourcePath();
        QDir(dir.path()).mkpath(QStringLiteral("images"));
        Bundle::setResourcePath(dir.path());
        Image::clearCache();
    }
    void TearDown() override {
        Bundle::setResourcePath(oldPath);
        Image::clearCache();
    }
    void write(const QString& name, int w, int h, QColor c = Qt::red) {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(c);
        ASSERT_TRUE(img.save(dir.path() + QStringLiteral("/images/") + name));
    }
};
} // namespace

TEST_F(ImageFiles, NamedLookupFindsExtensionsScaleAndChineseNames) {
    write(QStringLiteral("back@2x.png"), 40, 20);
    write(QStringLiteral("logo.png"), 30, 30);
    write(QStringLiteral("挂号背景.png"), 10, 8);
    struct Case { QString name; QSizeF size; double scale; };
    const Case cases[] = {
        {QStringLiteral("back"), {20, 10}, 2},
        {QStringLiteral("back.png"), {20, 10}, 2},
        {QStringLiteral("back@2x.png"), {20, 10}, 2},
        {QStringLiteral("logo"), {30, 30}, 1},
        {QStringLiteral("logo.png"), {30, 30}, 1},
        {QStringLiteral("挂号背景"), {10, 8}, 1},
    };
    for (const Case& c : cases) {
        Image img = Image::named(c.name);
        ASSERT_FALSE(img.isNull()) << c.name.toStdString();
        EXPECT_EQ(img.size(), c.size) << c.name.toStdString();
        EXPECT_EQ(img.scale(), c.scale) << c.name.toStdString();
    }
    EXPECT_TRUE(Image::named(QStringLiteral("missing")).isNull());
    EXPECT_TRUE(Image::named(QStringLiteral("../images/logo")).isNull() ||
                Image::named(QStringLiteral("../images/logo")).size() == QSizeF(30, 30));
}

// A picture made for one screen, decoded for another: the same size in
// points, with no more pixels than the screen shows and never more than the
// file has.
TEST_F(ImageFiles, DecodedWithThePixelsTheScreenShows) {
    QImage picture(640, 1136, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.path() + QStringLiteral("/images/guide.jpg")));
    struct Case { double filePixelsPerPoint, pixelsPerPoint; QSize pixels; QSizeF points; };
    const Case cases[] = {
        {2, 1, {320, 568}, {320, 568}},
        {2, 2, {640, 1136}, {320, 568}},
        {2, 3, {640, 1136}, {320, 568}},
        {2, 1.5, {480, 852}, {320, 568}},
        {1, 1, {640, 1136}, {640, 1136}},
        {4, 1, {160, 284}, {160, 284}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filePixelsPerPoint << " -> " << c.pixelsPerPoint);
        const Image img = Image::fromFile(QStringLiteral("guide.jpg"), c.filePixelsPerPoint, c.pixelsPerPoint);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.pixelSize(), c.pixels);
        EXPECT_EQ(img.size(), c.points);
        EXPECT_GT(QColor(img.pixels().pixel(img.pixelSize().width() / 2, img.pixelSize().height() / 2)).blue(), 200)
            << "the picture itself, not an empty one";
    }
    EXPECT_TRUE(Image::fromFile(QStringLiteral("missing.jpg"), 2, 1).isNull());
    EXPECT_TRUE(Image::fromFile(QStringLiteral("guide.jpg"), 0, 1).isNull());
}

// A named picture for a given screen: no more pixels than that screen shows
// at its size in points, never more than the file has, kept apart from the
// picture as its file is; decoded ahead, it is the same one.
TEST_F(ImageFiles, NamedForAScreenHasThePixelsItShows) {
    write(QStringLiteral("wide@2x.png"), 640, 360, Qt::green);
    write(QStringLiteral("plain.png"), 50, 40, Qt::green);
    struct Case { QString name; double pixelsPerPoint; QSize pixels; QSizeF points; };
    const Case cases[] = {
        {QStringLiteral("wide"), 1, {320, 180}, {320, 180}},
        {QStringLiteral("wide"), 1.5, {480, 270}, {320, 180}},
        {QStringLiteral("wide"), 2, {640, 360}, {320, 180}},
        {QStringLiteral("wide"), 3, {640, 360}, {320, 180}},
        {QStringLiteral("plain"), 1, {50, 40}, {50, 40}},
        {QStringLiteral("plain"), 0.5, {25, 20}, {50, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name.toStdString() << " at " << c.pixelsPerPoint);
        const Image img = Image::named(c.name, c.pixelsPerPoint);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.pixelSize(), c.pixels);
        EXPECT_EQ(img.size(), c.points);
        EXPECT_GT(QColor(img.pixels().pixel(c.pixels.width() / 2, c.pixels.height() / 2)).green(), 200);
        EXPECT_EQ(Image::named(c.name, c.pixelsPerPoint).pixels().cacheKey(), img.pixels().cacheKey()) << "kept";
    }
    EXPECT_EQ(Image::named(QStringLiteral("wide")).pixelSize(), QSize(640, 360)) << "the file's own stays apart";
    EXPECT_EQ(Image::named(QStringLiteral("wide")).scale(), 2);
    EXPECT_TRUE(Image::named(QStringLiteral("missing"), 1).isNull());

    Image::clearCache();
    Image::decodeAhead({QStringLiteral("wide")}, 1);
    const Image ahead = Image::named(QStringLiteral("wide"), 1);
    EXPECT_EQ(ahead.pixelSize(), QSize(320, 180));
    EXPECT_EQ(Image::named(QStringLiteral("wide"), 1).pixels().cacheKey(), ahead.pixels().cacheKey());
    EXPECT_EQ(Image::named(QStringLiteral("wide")).pixelSize(), QSize(640, 360));
}

// A name with a file for each density: a screen of at most one pixel a point
// takes the plain file (decoding no more than it shows), a denser one and
// the picture as its file is take the "@2x" one.
TEST_F(ImageFiles, NamedForAScreenTakesTheFileOfItsDensity) {
    write(QStringLiteral("both@2x.png"), 40, 20, Qt::red);
    write(QStringLiteral("both.png"), 20, 10, Qt::blue);
    struct Case { double pixelsPerPoint; QSize pixels; double scale; bool plain; };
    const Case cases[] = {
        {1, {20, 10}, 1, true},
        {0.5, {10, 5}, 0.5, true},
        {1.5, {30, 15}, 1.5, false},
        {2, {40, 20}, 2, false},
        {0, {40, 20}, 2, false},   // as its file is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.pixelsPerPoint);
        Image::clearCache();
        const Image img = Image::named(QStringLiteral("both"), c.pixelsPerPoint);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.pixelSize(), c.pixels);
        EXPECT_EQ(img.size(), QSizeF(20, 10));
        EXPECT_DOUBLE_EQ(img.scale(), c.scale);
        const QColor middle(img.pixels().pixel(c.pixels.width() / 2, c.pixels.height() / 2));
        EXPECT_EQ(middle.blue() > 200, c.plain);
        EXPECT_EQ(middle.red() > 200, !c.plain);
    }
}

// Halved for a screen of half the file's pixels, each pixel is the mean of
// the four it covers, transparency weighed in; an odd last row and column
// stand on their own.
TEST_F(ImageFiles, HalvedPixelsAreTheMeansOfTheFourTheyCover) {
    QImage picture(5, 3, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const QRgb white = qRgba(255, 255, 255, 255), red = qRgba(200, 0, 0, 255), blue = qRgba(0, 0, 100, 255);
    picture.setPixel(0, 0, white);   // a white pixel among three clear ones
    picture.setPixel(2, 0, red);
    picture.setPixel(3, 0, blue);
    picture.setPixel(2, 1, red);
    picture.setPixel(3, 1, blue);
    picture.setPixel(4, 0, blue);
    picture.setPixel(4, 1, blue);
    picture.setPixel(4, 2, red);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("images/dots@2x.png"))));

    const Image img = Image::named(QStringLiteral("dots"), 1);
    ASSERT_EQ(img.pixelSize(), QSize(3, 2));
    const QImage px = img.pixels().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto at = [&px](int x, int y) { return px.pixel(x, y); };
    EXPECT_EQ(at(0, 0), qRgba(64, 64, 64, 64)) << "a quarter of white, premultiplied";
    EXPECT_EQ(at(1, 0), qRgba(100, 0, 50, 255)) << "half red, half blue";
    EXPECT_EQ(at(2, 0), qRgba(0, 0, 100, 255)) << "the odd column: its own two";
    EXPECT_EQ(at(2, 1), qRgba(200, 0, 0, 255)) << "the odd corner: itself";
    EXPECT_EQ(at(0, 1), qRgba(0, 0, 0, 0));
}

TEST_F(ImageFiles, NamedCacheIsBoundedByBytesAndDropsTheLeastRecentlyUsed) {
    // Three pictures of about 3.7 MiB of pixels each: two fit the cache.
    const QStringList names = {"big1", "big2", "big3"};
    for (const QString& name : names) {
        QImage img(1000, 960, QImage::Format_ARGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(dir.filePath("images/" + name + ".png")));
    }
    auto keyOf = [](const QString& name) { return Image::named(name).pixels().cacheKey(); };
    const qint64 first = keyOf("big1");
    const qint64 second = keyOf("big2");
    EXPECT_EQ(keyOf("big1"), first) << "both fit, so both are served from the cache";
    EXPECT_EQ(keyOf("big2"), second);
    EXPECT_EQ(keyOf("big1"), first);   // big2 is now the least recently used
    keyOf("big3");
    EXPECT_LE(Image::cachedBytes(), Image::namedCacheBytes);
    EXPECT_EQ(keyOf("big1"), first) << "the one used last stays";
    EXPECT_NE(keyOf("big2"), second) << "the least recently used was dropped and is read again";
    EXPECT_LE(Image::cachedBytes(), Image::namedCacheBytes);
}

// Pictures decoded ahead on workers: each is decoded once, the one asked for
// is the file's (whether its decode was under way, done or not yet started),
// and a decode whose cache was cleared meanwhile leaves nothing behind.
TEST_F(ImageFiles, DecodedAheadIsTheFilesPictureDecodedOnce) {
    struct Case { QString file; QString name; QSize pixels; QColor color; double scale; };
    QList<Case> cases;
    for (int i = 0; i < 12; ++i)
        cases.append({QStringLiteral("pic%1@2x.png").arg(i), QStringLiteral("pic%1").arg(i), QSize(20 + 10 * i, 8 + i),
                      QColor::fromHsv(30 * i, 255, 255), 2});
    cases.append({QStringLiteral("photo.jpg"), QStringLiteral("photo.jpg"), QSize(64, 48), QColor(0, 0, 255), 1});
    for (const Case& c : cases) {
        QImage img(c.pixels, QImage::Format_RGB32);
        img.fill(c.color);
        ASSERT_TRUE(img.save(dir.path() + QStringLiteral("/images/") + c.file));
    }
    QStringList names;
    for (const Case& c : cases) names << c.name;
    names << QStringLiteral("missing");

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Image::clearCache();
        Image::decodeAhead(names);
        // Asked for in the reverse order: the last ones are usually not
        // started yet, the first ones under way or done.
        QHash<QString, qint64> keys;
        for (auto c = cases.crbegin(); c != cases.crend(); ++c) {
            const Image img = Image::named(c->name);
            ASSERT_FALSE(img.isNull()) << c->name.toStdString();
            EXPECT_EQ(img.pixelSize(), c->pixels) << c->name.toStdString();
            EXPECT_EQ(img.scale(), c->scale) << c->name.toStdString();
            const QColor middle = img.pixels().pixelColor(c->pixels.width() / 2, c->pixels.height() / 2);
            EXPECT_LE(std::abs(middle.hue() - c->color.hue()) % 359, 8) << c->name.toStdString();
            keys.insert(c->name, img.pixels().cacheKey());
        }
        EXPECT_TRUE(Image::named(QStringLiteral("missing")).isNull());
        for (const Case& c : cases)
            EXPECT_EQ(Image::named(c.name).pixels().cacheKey(), keys.value(c.name))
                << c.name.toStdString() << ": decoded once and kept";
    }

    Image::clearCache();
    Image::decodeAhead(names);
    Image::clearCache();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(Image::cachedBytes(), 0) << "decodes of a cleared cache keep nothing";
    EXPECT_FALSE(Image::named(QStringLiteral("pic3")).isNull()) << "and a later ask decodes afresh";
}

TEST_F(ImageFiles, StretchableKeepsCapsAndStretchesTheMiddle) {
    // Left half red, right half blue, 10 × 10; caps at half.
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QPainter(&img).fillRect(5, 0, 5, 10, Qt::blue);
    img.save(dir.path() + QStringLiteral("/images/btn.png"));
    Image s = Image::stretchableNamed(QStringLiteral("btn"));
    EXPECT_EQ(s.leftCap(), 5);
    EXPECT_EQ(s.topCap(), 5);
    QImage out(100, 20, QImage::Format_ARGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        s.draw(p, QRectF(0, 0, 100, 20));
    }
    EXPECT_EQ(out.pixelColor(2, 10), QColor(Qt::red));     // left cap
    EXPECT_EQ(out.pixelColor(97, 10), QColor(Qt::blue));   // right cap
    EXPECT_EQ(out.pixelColor(50, 10), QColor(Qt::blue));   // the stretched column
}

TEST(Image, CapsShrunkForASmallTargetMeetWithoutALine) {
    // A 40-point button picture with caps at half, drawn 35 points high (a
    // wide button): the halves meet at a whole point, so no row in between
    // is drawn half from either half over what lies below.
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(QColor(225, 87, 133));
    const Image button = Image(img).stretchable(20, 20);
    QImage out(300, 35, QImage::Format_ARGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);   // as views paint
        button.draw(p, QRectF(0, 0, 300, 35));
    }
    for (int y = 0; y < 35; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(out.pixelColor(150, y), QColor(225, 87, 133));
    }
}

TEST(Image, DataPngScalingAndUpright) {
    QImage px(40, 20, QImage::Format_ARGB32);
    px.fill(Qt::green);
    px.setPixelColor(0, 0, Qt::red);
    Image img(px);
    QByteArray png = img.pngData();
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    Image back = Image::fromData(png);
    EXPECT_EQ(back.pixelSize(), QSize(40, 20));
    EXPECT_TRUE(Image::fromData("not a picture").isNull());
    EXPECT_EQ(img.scaledToSize({960, 960}).size(), QSizeF(960, 960));
    EXPECT_EQ(img.scaledToFit({960, 960}).size(), QSizeF(960, 480));
    // A camera picture turned right: reported and redrawn as 20 × 40.
    Image turned(px, 1.0, ImageOrientation::Right);
    EXPECT_EQ(turned.size(), QSizeF(20, 40));
    Image up = turned.upright();
    EXPECT_EQ(up.orientation(), ImageOrientation::Up);
    EXPECT_EQ(up.pixelSize(), QSize(20, 40));
    EXPECT_EQ(up.pixels().pixelColor(19, 0), QColor(Qt::red));   // top-left went to top-right
    Image mirrored(px, 1.0, ImageOrientation::UpMirrored);
    EXPECT_EQ(mirrored.upright().pixels().pixelColor(39, 0), QColor(Qt::red));
}

TEST(Image, CaptureRendersAtTwiceThePoints) {
    View v(QRectF(0, 0, 30, 20));
    v.setBackgroundColor(Qt::blue);
    Image shot = Image::capture(&v, 2.0);
    EXPECT_EQ(shot.pixelSize(), QSize(60, 40));
    EXPECT_EQ(shot.size(), QSizeF(30, 20));
    EXPECT_EQ(shot.pixels().pixelColor(59, 39), QColor(Qt::blue));
}

TEST(ImageView, ContentModesPlaceThePicture) {
    QImage px(20, 10, QImage::Format_ARGB32);
    px.fill(Qt::red);
    struct Case { ContentMode mode; QColor atTop; QColor atLeft; };
    const Case cases[] = {
        {ContentMode::ScaleToFill, Qt::red, Qt::red},
        {ContentMode::AspectFit, Qt::white, Qt::red},    // bands above and below
        {ContentMode::AspectFill, Qt::red, Qt::red},     // cropped at the sides
    };
    for (const Case& c : cases) {
        ImageView iv(QRectF(0, 0, 40, 40));
        iv.setBackgroundColor(Qt::white);
        iv.setContentMode(c.mode);
        iv.setImage(Image(px));
        QImage shot = Image::capture(&iv, 1.0).pixels();
        EXPECT_EQ(shot.pixelColor(20, 2), c.atTop) << int(c.mode);
        EXPECT_EQ(shot.pixelColor(1, 20), c.atLeft) << int(c.mode);
    }
}

TEST(ImageView, RemoteLoadKeepsPlaceholderAndIgnoresStaleResults) {
    FakeImageLoader loader;
    QImage ph(2, 2, QImage::Format_ARGB32), a(2, 2, QImage::Format_ARGB32), b(2, 2, QImage::Format_ARGB32);
    ph.fill(Qt::gray);
    a.fill(Qt::red);
    b.fill(Qt::blue);
    ImageView iv(QRectF(0, 0, 40, 40));
    iv.setImageUrl(QStringLiteral("http://img.example/a.png"), Image(ph));
    EXPECT_EQ(iv.image().pixels(), ph);
    // Reused for another row before the first picture came.
    iv.setImageUrl(QStringLiteral("http://img.example/b.png"), Image(ph));
    loader.answer(0, a);
    EXPECT_EQ(iv.image().pixels(), ph);
    loader.answer(1, b);
    EXPECT_EQ(iv.image().pixels(), b);
    // A cached address shows at once; an invalid one keeps the placeholder.
    iv.setImageUrl(QStringLiteral("http://img.example/a.png"), Image(ph));
    EXPECT_EQ(iv.image().pixels(), a);
    iv.setImageUrl(QStringLiteral("file:///etc/passwd"), Image(ph));
    EXPECT_EQ(iv.image().pixels(), ph);
    EXPECT_EQ(loader.requests.size(), 2);
}

TEST(ImageView, CircularClipWithRing) {
    QImage px(40, 40, QImage::Format_ARGB32);
    px.fill(Qt::red);
    View back(QRectF(0, 0, 40, 40));
    back.setBackgroundColor(Qt::white);
    auto* iv = new ImageView(QRectF(0, 0, 40, 40));
    back.addSubview(iv);
    iv->setImage(Image(px));
    iv->setCircular(true, 2, Qt::blue);
    const QImage shot = Image::capture(&back, 1.0).pixels();
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white));    // corner cut away
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::red));    // centre kept
    EXPECT_EQ(shot.pixelColor(20, 1).blue(), 255);          // the ring
}

// Pictures from the network are decoded by what their bytes are, whatever
// the address said; a picture cut short or not a picture decodes to nothing.
TEST(ImageData, BytesDecodeByWhatTheyAre) {
    auto encoded = [](const char* format) {
        QImage img(12, 7, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(img.save(&buffer, format)) << format;
        return bytes;
    };
    const QByteArray png = encoded("PNG");
    const struct {
        const char* name;
        QByteArray bytes;
        bool decodes;
    } cases[] = {
        {"PNG", png, true},
        {"JPEG", encoded("JPEG"), true},
        {"BMP (detected)", encoded("BMP"), true},
        {"PNG cut short", png.left(png.size() / 2), false},
        {"PNG signature only", png.left(8), false},
        {"JPEG start of a text", QByteArray("\xff\xd8\xff not a picture"), false},
        {"text", QByteArray("<html>404</html>"), false},
        {"nothing", QByteArray(), false},
    };
    for (const auto& c : cases) {
        const QImage img = decodeImageData(c.bytes);
        EXPECT_EQ(!img.isNull(), c.decodes) << c.name;
        if (c.decodes) {
            EXPECT_EQ(img.size(), QSize(12, 7)) << c.name;
        }
        EXPECT_EQ(Image::fromData(c.bytes).isNull(), !c.decodes) << c.name;
    }
}

// Decoded pictures, from the network or the bundle, come in the format the
// painter draws as it is: premultiplied with an alpha channel, RGB32
// without, whatever the file held; their colours stay what the file said.
TEST_F(ImageFiles, DecodedPicturesComeReadyToPaint) {
    const QColor seeThrough(200, 100, 50, 128);
    auto picture = [](QImage::Format format, QColor colour) {
        QImage img(9, 5, QImage::Format_ARGB32);
        img.fill(colour);
        img.setPixelColor(0, 0, Qt::green);
        return img.convertToFormat(format);
    };
    auto bytes = [](const QImage& img, const char* format) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(img.save(&buffer, format)) << format;
        return out;
    };
    const QImage palette = picture(QImage::Format_RGB32, Qt::blue)
                               .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    ASSERT_EQ(palette.format(), QImage::Format_Indexed8);
    const struct {
        const char* name;
        QByteArray bytes;
        QImage::Format format;
        QColor colour;   // of the pixel at (4, 2)
        int tolerance = 3;
    } cases[] = {
        {"PNG with alpha", bytes(picture(QImage::Format_ARGB32, seeThrough), "PNG"), QImage::Format_ARGB32_Premultiplied,
         seeThrough},
        {"opaque PNG", bytes(picture(QImage::Format_RGB32, Qt::blue), "PNG"), QImage::Format_RGB32, Qt::blue},
        {"palette PNG", bytes(palette, "PNG"), QImage::Format_RGB32, Qt::blue},
        {"grey PNG", bytes(picture(QImage::Format_Grayscale8, QColor(128, 128, 128)), "PNG"), QImage::Format_RGB32,
         QColor(128, 128, 128)},
        {"JPEG", bytes(picture(QImage::Format_RGB32, Qt::blue), "JPEG"), QImage::Format_RGB32, Qt::blue, 24},
    };
    auto near = [](QColor a, QColor b, int tolerance) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= 1;
    };
    int n = 0;
    for (const auto& c : cases) {
        const QImage remote = decodeImageData(c.bytes);
        ASSERT_FALSE(remote.isNull()) << c.name;
        EXPECT_EQ(remote.format(), c.format) << c.name;
        EXPECT_TRUE(near(remote.pixelColor(4, 2), c.colour, c.tolerance))
            << c.name << ": " << remote.pixelColor(4, 2).name(QColor::HexArgb).toStdString();

        // The same file in the bundle.
        const QString name = QStringLiteral("pic%1").arg(n++);
        const char* suffix = c.bytes.startsWith("\xff\xd8") ? ".jpg" : ".png";
        QFile file(dir.path() + QStringLiteral("/images/") + name + QLatin1String(suffix));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        file.close();
        const Image named = Image::named(name);
        ASSERT_FALSE(named.isNull()) << c.name;
        EXPECT_EQ(named.pixels().format(), c.format) << c.name << " (bundled)";
        EXPECT_TRUE(near(named.pixels().pixelColor(4, 2), c.colour, c.tolerance)) << c.name << " (bundled)";
    }
}
