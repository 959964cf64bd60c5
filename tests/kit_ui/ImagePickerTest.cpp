#include "kit/testing/Testing.h"
#include "kit/foundation/Bundle.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/QtTranslations.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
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

namespace {
// Opens the album's dialog over a window as the app does, hands it to
// `look` once it shows (its folder read or not), then closes it.
void lookAtAlbumDialog(const std::function<void(QFileDialog&)>& look) {
    Window window(QRectF(0, 0, 320, 568));
    auto* field = new TextField(QRectF(10, 100, 300, 40), &window);
    window.makeKeyAndVisible();
    int turns = 0;
    bool seen = false;
    std::function<void()> step = [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            look(*dialog);
            seen = true;
            dialog->reject();
            return;
        }
        if (++turns < 1000) QTimer::singleShot(10, step);
    };
    QTimer::singleShot(0, step);
    ImagePicker::chooseFromAlbum(field, 1);
    EXPECT_TRUE(seen) << "no dialog showed";
}

// The user's pictures folder as Qt reads it (XDG_PICTURES_DIR in
// user-dirs.dirs of the configuration folder), set while this lives.
struct PicturesFolder {
    explicit PicturesFolder(const QString& path) : previousConfig(qgetenv("XDG_CONFIG_HOME")) {
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly)) dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(path) + "\"\n");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }
    ~PicturesFolder() {
        if (previousConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", previousConfig);
    }
    QTemporaryDir config;
    QByteArray previousConfig;
};
} // namespace

// The album opens where pictures are: the user's pictures folder, else the
// demo's sample pictures (the "albumFolder" setting), else the home folder;
// never the working folder.
TEST(ImagePicker, TheAlbumOpensInThePicturesFolder) {
    QTemporaryDir root;
    const QString pictures = root.filePath(QStringLiteral("Pictures"));
    const QString samples = root.filePath(QStringLiteral("album"));
    ASSERT_TRUE(QDir().mkpath(samples));
    struct Case {
        const char* name;
        bool picturesExist;
        QString sampleSetting;
        QString expected;
    };
    const Case cases[] = {
        {"the user's pictures", true, samples, pictures},
        {"no pictures folder: the samples", false, samples, samples},
        {"no pictures folder, samples gone: home", false, root.filePath(QStringLiteral("gone")), QDir::homePath()},
        {"no pictures folder, no samples: home", false, QString(), QDir::homePath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.picturesExist) ASSERT_TRUE(QDir().mkpath(pictures));
        else QDir(pictures).removeRecursively();
        PicturesFolder user(pictures);
        Settings::set(QStringLiteral("albumFolder"), c.sampleSetting);
        EXPECT_EQ(ImagePicker::albumFolder(), c.expected);
    }
    // The dialog itself opens there.
    QDir(pictures).removeRecursively();
    PicturesFolder user(pictures);
    Settings::set(QStringLiteral("albumFolder"), samples);
    QString opened;
    lookAtAlbumDialog([&](QFileDialog& dialog) { opened = dialog.directory().absolutePath(); });
    EXPECT_EQ(opened, QDir(samples).absolutePath());
    Settings::set(QStringLiteral("albumFolder"), QVariant());
}

// With Qt's Chinese translations loaded (as the app does at start-up), the
// album's dialog speaks Chinese: its buttons and labels.
TEST(ImagePicker, TheAlbumDialogSpeaksChinese) {
    loadQtTranslations(QStringLiteral("zh_CN"));
    ASSERT_TRUE(test::waitUntil([] { return QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel"); }))
        << "Qt's translations did not load from " << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
    QString open, cancel, fileName, fileType;
    lookAtAlbumDialog([&](QFileDialog& dialog) {
        auto* box = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        if (QPushButton* b = box->button(QDialogButtonBox::Open)) open = b->text();
        if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) cancel = b->text();
        if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))) fileName = label->text();
        if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"))) fileType = label->text();
    });
    for (QTranslator* translator : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(open, QStringLiteral("打开(&O)"));
    EXPECT_EQ(cancel, QStringLiteral("取消"));
    EXPECT_EQ(fileName, QStringLiteral("文件名称(&N)："));
    EXPECT_EQ(fileType, QStringLiteral("文件类型："));
}
