#include "ImagePicker.h"

#include "kit/foundation/Clock.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

namespace kit {

namespace {
CameraSource* g_camera = nullptr;
ImagePicker::FileChooser g_chooser;

QStringList dialogChooser(QWidget* parent, int maximum) {
    QFileDialog dialog(parent, QStringLiteral("选择照片"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("照片和视频 (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.mp4 *.mov *.m4v)"));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().mid(0, std::max(0, maximum));
}
} // namespace

CameraAuthorization ImagePicker::cameraAuthorization() {
    return g_camera ? g_camera->authorization() : CameraAuthorization::Restricted;
}

void ImagePicker::requestCameraAccess(std::function<void(bool)> done) {
    if (!g_camera) {
        kit::async([done] {
            if (done) done(false);
        });
        return;
    }
    g_camera->requestAccess([done](bool granted) {
        kit::async([done, granted] {
            if (done) done(granted);
        });
    });
}

bool ImagePicker::isCameraAvailable() { return g_camera != nullptr; }

void ImagePicker::takePhoto(std::function<void(const Image&)> done) {
    if (!g_camera || g_camera->authorization() != CameraAuthorization::Authorized) {
        kit::async([done] {
            if (done) done(Image());
        });
        return;
    }
    g_camera->capture([done](const Image& img) {
        kit::async([done, img] {
            if (done) done(img);
        });
    });
}

void ImagePicker::pickFromAlbum(QWidget* parent, int maximum, std::function<void(const QList<PickedMedia>&)> done) {
    const QStringList files = g_chooser ? g_chooser(parent, maximum) : dialogChooser(parent, maximum);
    QList<PickedMedia> out;
    QMimeDatabase mimes;
    for (const QString& path : files) {
        if (out.size() >= maximum) break;
        const QString mime = mimes.mimeTypeForFile(path).name();
        if (mime.startsWith(QLatin1String("video/"))) {
            if (QFileInfo(path).isFile()) out << PickedMedia{PickedMedia::Kind::Video, Image(), path};
            continue;
        }
        QImageReader reader(path);
        reader.setAutoTransform(false);
        const QImageIOHandler::Transformations t = reader.transformation();
        const QImage img = reader.read();
        if (img.isNull()) continue;
        // The file's orientation tag becomes the image's orientation.
        ImageOrientation o = ImageOrientation::Up;
        if (t == QImageIOHandler::TransformationRotate90) o = ImageOrientation::Right;
        else if (t == QImageIOHandler::TransformationRotate180) o = ImageOrientation::Down;
        else if (t == QImageIOHandler::TransformationRotate270) o = ImageOrientation::Left;
        else if (t == QImageIOHandler::TransformationMirror) o = ImageOrientation::UpMirrored;
        else if (t == QImageIOHandler::TransformationFlip) o = ImageOrientation::DownMirrored;
        else if (t == QImageIOHandler::TransformationMirrorAndRotate90) o = ImageOrientation::LeftMirrored;
        else if (t == QImageIOHandler::TransformationFlipAndRotate90) o = ImageOrientation::RightMirrored;
        out << PickedMedia{PickedMedia::Kind::Photo, Image(img, 1.0, o), path};
    }
    kit::async([done, out] {
        if (done) done(out);
    });
}

QStringList ImagePicker::chooseFromAlbum(QWidget* parent, int maximum) {
    if (maximum <= 0) return {};
    return g_chooser ? g_chooser(parent, maximum) : dialogChooser(parent, maximum);
}

void ImagePicker::setCameraSource(CameraSource* source) { g_camera = source; }

void ImagePicker::setFileChooser(FileChooser chooser) { g_chooser = std::move(chooser); }

} // namespace kit
