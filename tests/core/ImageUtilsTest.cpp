/*
 * Checks the image helpers: loading by file name with or without the cache, stretch caps, scaling
 * down to a limit, redrawing upright, stamping text and fitting an image view to its picture. The
 * fixture points the bundle's resource path at a temporary directory in which the tests write
 * small pictures. Both that path and the image cache are process-wide, so they are put back or
 * cleared around each test. Sizes are compared in points, not pixels.
 */
#include "util/ImageUtils.h"

#include "kit/foundation/Bundle.h"
#include "kit/ui/ImageView.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using util::ImageUtils;

namespace {

class ImageUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the path is replaced, since TearDown has to restore it for other tests.
        oldResources = kit::Bundle::resourcePath();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("images");
        kit::Bundle::setResourcePath(dir.path());
        // An image cached earlier under the same name would otherwise be returned in place of the
        // file a test writes.
        kit::Image::clearCache();
    }
    void TearDown() override {
        kit::Bundle::setResourcePath(oldResources);
        kit::Image::clearCache();
    }
    // The path is relative to the temporary directory, where only the images folder exists. A
    // failed ASSERT in here leaves this helper but not the calling test.
    void write(const QString& relative, int w, int h, const QColor& color = Qt::red) {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(color);
        ASSERT_TRUE(img.save(dir.path() + "/" + relative));
    }
    QTemporaryDir dir;
    QString oldResources;
};

} // namespace

TEST_F(ImageUtilsTest, UncachedLoadNeedsTheFullFileName) {
    write("guide_1.png", 64, 32);
    write("images/floor@2x.png", 40, 20);
    EXPECT_EQ(ImageUtils::noCachedImageNamed("guide_1.png").size(), QSizeF(64, 32));
    // No extension is tried when the name lacks one.
    EXPECT_TRUE(ImageUtils::noCachedImageNamed("guide_1").isNull());
    // 40 x 20 pixels at scale 2 make 20 x 10 points. This file lies in the images folder and
    // guide_1.png beside it, so both places are searched.
    EXPECT_EQ(ImageUtils::noCachedImageNamed("floor@2x.png").size(), QSizeF(20, 10));
    EXPECT_TRUE(ImageUtils::noCachedImageNamed("missing.png").isNull());
    EXPECT_TRUE(ImageUtils::noCachedImageNamed(QString()).isNull());
    // A file that is no picture reads as nothing.
    QFile junk(dir.path() + "/junk.png");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a png");
    // Closing flushes the bytes, so the load meets the junk text and not an empty file.
    junk.close();
    EXPECT_TRUE(ImageUtils::noCachedImageNamed("junk.png").isNull());
}

TEST_F(ImageUtilsTest, StretchableCapsAtHalfTruncated) {
    write("images/bigbtn_nomol.png", 15, 9);
    const kit::Image cached = ImageUtils::stretchableImageNamed("bigbtn_nomol.png");
    // Half of 15 x 9 is 7.5 x 4.5, cut down to caps of 7 and 4.
    EXPECT_EQ(cached.leftCap(), 7);
    EXPECT_EQ(cached.topCap(), 4);
    const kit::Image uncached = ImageUtils::stretchableNotCachedImageNamed("bigbtn_nomol.png");
    EXPECT_EQ(uncached.leftCap(), 7);
    EXPECT_EQ(uncached.topCap(), 4);
    EXPECT_TRUE(ImageUtils::stretchableImageNamed(QString()).isNull());
}

TEST_F(ImageUtilsTest, ScalingOnlyWhenTooLarge) {
    const kit::Image image(QImage(100, 50, QImage::Format_ARGB32));
    EXPECT_EQ(ImageUtils::scaleFromImage(image, QSizeF(200, 200)), image);
    // A size equal to the limit still fits, so the image comes back unchanged.
    EXPECT_EQ(ImageUtils::scaleFromImage(image, QSizeF(100, 50)), image);
    // Only the width exceeds the limit, yet both sides take the limit's size: 100 shrinks to 80
    // and 50 grows to 80.
    const kit::Image scaled = ImageUtils::scaleFromImage(image, QSizeF(80, 80));
    EXPECT_EQ(scaled.size(), QSizeF(80, 80));   // stretched, not letter-boxed
    EXPECT_EQ(scaled.scale(), 1.0);
    // An image without width is returned as it is, although its height of 50 is above the limit of
    // 10.
    const kit::Image empty(QImage(0, 50, QImage::Format_ARGB32));
    EXPECT_EQ(ImageUtils::scaleFromImage(empty, QSizeF(10, 10)), empty);
}

TEST_F(ImageUtilsTest, UprightRedraw) {
    // 400 x 300 pixels taken with the camera on its side: shown 300 x 400.
    QImage pixels(400, 300, QImage::Format_ARGB32);
    pixels.fill(Qt::white);
    // One marked corner shows the direction of the turn, which the size alone could not.
    pixels.setPixelColor(0, 0, Qt::red);   // top-left of the sensor
    const kit::Image sideways(pixels, 1.0, kit::ImageOrientation::Right);
    const kit::Image upright = ImageUtils::fixOrientation(sideways);
    EXPECT_EQ(upright.orientation(), kit::ImageOrientation::Up);
    EXPECT_EQ(upright.size(), QSizeF(300, 400));
    EXPECT_EQ(upright.pixels().pixelColor(299, 0), QColor(Qt::red));   // turned a quarter clockwise
    const kit::Image already(pixels);
    EXPECT_EQ(ImageUtils::fixOrientation(already), already);
}

TEST_F(ImageUtilsTest, TextStampAndImageViewFit) {
    QImage white(120, 60, QImage::Format_ARGB32);
    white.fill(Qt::white);
    const kit::Image stamped = ImageUtils::addText(kit::Image(white), "OK 中");
    EXPECT_EQ(stamped.size(), QSizeF(120, 60));
    bool dark = false;
    // Looks for any dark pixel in the lower left area and stops at the first, so the check does
    // not depend on the exact glyph shapes of a font.
    for (int y = 30; y < 52 && !dark; ++y)
        for (int x = 8; x < 40 && !dark; ++x) dark = stamped.pixels().pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark);

    kit::ImageView view(QRectF(0, 0, 100, 100));
    ImageUtils::setImageCenterWihtImageView(&view);   // no image: nothing
    EXPECT_EQ(view.frame(), QRectF(0, 0, 100, 100));
    view.setImage(kit::Image(QImage(400, 200, QImage::Format_ARGB32)));   // rw 4 >= rh 2
    ImageUtils::setImageCenterWihtImageView(&view);
    // The smaller ratio, 2, sets the scale: 400 / 2 = 200 wide and 200 / 2 = 100 high. Centring
    // gives x = (100 - 200) / 2 = -50.
    EXPECT_EQ(view.frame(), QRectF(-50, 0, 200, 100));
    kit::ImageView small(QRectF(0, 0, 100, 100));
    small.setImage(kit::Image(QImage(50, 80, QImage::Format_ARGB32)));   // rw 0.5 < rh 0.8
    ImageUtils::setImageCenterWihtImageView(&small);
    EXPECT_EQ(small.frame(), QRectF(0, -60, 50, 200));
    // Here the ratios are 2 and 0.5, one above 1 and one below, and the frame stays as it was.
    kit::ImageView mixed(QRectF(0, 0, 100, 100));
    mixed.setImage(kit::Image(QImage(200, 50, QImage::Format_ARGB32)));
    ImageUtils::setImageCenterWihtImageView(&mixed);
    EXPECT_EQ(mixed.frame(), QRectF(0, 0, 100, 100));
}

TEST_F(ImageUtilsTest, ImageViewWithoutWidthOrHeightKeepsItsFrame) {
    // A view not laid out yet has no size to fit: dividing by it would put
    // infinite or undefined numbers into its frame.
    const QRectF frames[] = {QRectF(5, 6, 0, 100), QRectF(5, 6, 100, 0), QRectF(5, 6, 0, 0)};
    for (const QRectF& frame : frames) {
        SCOPED_TRACE(frame.width());
        kit::ImageView view(frame);
        view.setImage(kit::Image(QImage(400, 200, QImage::Format_ARGB32)));
        ImageUtils::setImageCenterWihtImageView(&view);
        EXPECT_EQ(view.frame(), frame);
        EXPECT_TRUE(std::isfinite(view.frame().x()) && std::isfinite(view.frame().width()));
    }
}
