#include "kit/testing/Testing.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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

// The album's own dialog, as a person uses it over the app's window: once
// the dialog is up, the name typed opens its completion list, and Return
// takes the file. The window is active again afterwards, so a tap on a field
// begins editing.
TEST(ImagePicker, TheAlbumDialogFitsTheWindowAndLeavesItActive) {
    QTemporaryDir dir;
    QImage px(10, 10, QImage::Format_RGB32);
    px.fill(Qt::green);
    const QString picture = dir.filePath(QStringLiteral("photo1.png"));
    for (const char* name : {"photo1.png", "photo10.png", "photo2.png"})
        ASSERT_TRUE(px.save(dir.filePath(QLatin1String(name)), "PNG"));

    Window window(QRectF(0, 0, 320, 568));
    auto* field = new TextField(QRectF(10, 100, 300, 40), &window);
    window.makeKeyAndVisible();
    window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &window; }));

    struct Seen {
        QRect dialog, open;
        bool listShown = false;
        bool gaveUp = false;
        bool noNameField = false;
    } seen;
    QPointer<QFileDialog> dialog;
    // Drives the dialog from inside its loop, a look every 10 ms; the dialog
    // is rejected if a step never comes, so the test ends either way.
    int turns = 0, typedAt = -1;
    std::function<void()> step = [&] {
        if (++turns > 1000) {
            seen.gaveUp = true;
            if (dialog) dialog->reject();
            return;
        }
        if (!dialog) {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog) {
                seen.dialog = dialog->geometry();
                if (auto* box = dialog->findChild<QDialogButtonBox*>())
                    if (QPushButton* open = box->button(QDialogButtonBox::Open); open && open->isVisible())
                        seen.open = QRect(open->mapTo(dialog, QPoint(0, 0)), open->size());
                dialog->setDirectory(dir.path());
            }
        } else if (QWidget* list = QApplication::activePopupWidget()) {
            seen.listShown = true;
            dialog->grab().save(qEnvironmentVariable("TEST_OUTPUT_DIR", QDir::tempPath()) + QStringLiteral("/kit_ui_album_dialog.png"));
            QTest::keyClick(list->windowHandle(), Qt::Key_Return);
            return;
        } else if (QApplication::activeWindow() == dialog && (typedAt < 0 || turns - typedAt > 50)) {
            // The folder is read in the background: the name is typed again
            // when no list came.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit) {
                // Qt names its dialog's parts itself: one gone ends the test.
                seen.noNameField = true;
                dialog->reject();
                return;
            }
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("photo1.png"));
            typedAt = turns;
        }
        QTimer::singleShot(10, step);
    };
    QTimer::singleShot(0, step);
    const QStringList chosen = ImagePicker::chooseFromAlbum(field, 1);

    ASSERT_FALSE(seen.noNameField) << "the dialog has no field named \"fileNameEdit\"";
    ASSERT_FALSE(seen.gaveUp);
    EXPECT_TRUE(seen.listShown);
    EXPECT_EQ(chosen, QStringList{picture});
    // Over the window and no larger, its buttons inside it.
    const QRect over(window.mapToGlobal(QPoint(0, 0)), window.size());
    EXPECT_TRUE(over.contains(seen.dialog)) << "dialog at " << seen.dialog.x() << "," << seen.dialog.y() << " "
                                            << seen.dialog.width() << "x" << seen.dialog.height();
    EXPECT_FALSE(seen.open.isEmpty());
    EXPECT_TRUE(QRect(QPoint(0, 0), seen.dialog.size()).contains(seen.open));

    test::settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(field->isEditing());
}
