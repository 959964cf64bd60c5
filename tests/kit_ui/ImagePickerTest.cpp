#include "kit/testing/Testing.h"
#include "kit/ui/ImagePicker.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kit;

namespace {
struct FakeCamera : CameraSource {
    CameraAuthorization status = CameraAuthorization::Authorized;
    Image shot;
    CameraAuthorization authorization() const override { return status; }
    void requestAccess(std::function<void(bool)> done) override { done(status == CameraAuthorization::Authorized); }
    void capture(std::function<void(const Image&)> done) override { done(shot); }
};
} // namespace

TEST(ImagePicker, CameraIsRestrictedUnlessAFakeIsInstalled) {
    EXPECT_EQ(ImagePicker::cameraAuthorization(), CameraAuthorization::Restricted);
    bool granted = true;
    ImagePicker::requestCameraAccess([&](bool g) { granted = g; });
    test::drainMain();
    EXPECT_FALSE(granted);

    FakeCamera camera;
    QImage px(40, 20, QImage::Format_ARGB32);
    px.fill(Qt::red);
    camera.shot = Image(px, 1.0, ImageOrientation::Right);
    ImagePicker::setCameraSource(&camera);
    Image got;
    ImagePicker::takePhoto([&](const Image& img) { got = img; });
    EXPECT_TRUE(got.isNull());   // answered on the main queue
    test::drainMain();
    EXPECT_EQ(got.orientation(), ImageOrientation::Right);
    EXPECT_EQ(got.size(), QSizeF(20, 40));
    camera.status = CameraAuthorization::Denied;
    got = Image(px);
    ImagePicker::takePhoto([&](const Image& img) { got = img; });
    test::drainMain();
    EXPECT_TRUE(got.isNull());
    ImagePicker::setCameraSource(nullptr);
}

TEST(ImagePicker, AlbumKeepsTheLimitAndSkipsUnreadableFiles) {
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        QImage px(10, 10, QImage::Format_RGB32);
        px.fill(Qt::blue);
        const QString path = dir.filePath(QStringLiteral("照片%1.png").arg(i));
        px.save(path);
        files << path;
    }
    QFile bad(dir.filePath(QStringLiteral("bad.png")));
    bad.open(QIODevice::WriteOnly);
    bad.write("not a picture");
    bad.close();
    files.insert(1, bad.fileName());
    ImagePicker::setFileChooser([&](QWidget*, int) { return files; });
    QList<PickedMedia> picked;
    ImagePicker::pickFromAlbum(nullptr, 3, [&](const QList<PickedMedia>& items) { picked = items; });
    test::drainMain();
    ASSERT_EQ(picked.size(), 3);
    EXPECT_EQ(picked[0].path, files[0]);
    EXPECT_EQ(picked[1].path, files[2]);   // the unreadable one left out
    EXPECT_EQ(picked[0].kind, PickedMedia::Kind::Photo);
    EXPECT_EQ(picked[0].image.pixelSize(), QSize(10, 10));
    ImagePicker::setFileChooser({});
}
