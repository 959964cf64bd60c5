/*
 * Answers camera requests from an installed source, and album requests from an installed chooser
 * or, failing that, a modal file dialog. Both replacements live in file-level variables, so they
 * hold for the whole process. Camera answers and the decoded album list go through kit::async, so
 * a caller's callback runs on a later turn and not inside its own call; the choosing itself blocks
 * until the dialog ends. Photos keep their stored pixels with the file's orientation beside them,
 * while videos pass through as a path only.
 */
#include "ImagePicker.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace kit {

namespace {
// Not owned: whoever installs it keeps it alive until another source, or nullptr, takes its place.
CameraSource* g_camera = nullptr;
ImagePicker::FileChooser g_chooser;

// The album's file dialog as a phone's picker: over the app's window and no
// larger, and gone without a trace. A list it opened (the file name's
// completions) closes with it; left open, the widget layer would go on
// treating that list as the active popup after the dialog, with no active
// window, and a tapped field would never begin editing.
class AlbumDialog : public QFileDialog {
public:
    AlbumDialog(QWidget* parent) : QFileDialog(parent, QStringLiteral("选择照片")) {
        setFileMode(QFileDialog::ExistingFiles);
        // The parts hidden below are found by object name among the child widgets, which needs
        // Qt's own dialog; a native one has no such children.
        setOption(QFileDialog::DontUseNativeDialog);
        setNameFilter(QStringLiteral("照片和视频 (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.mp4 *.mov *.m4v)"));
        // One column of names, no places bar, no folder or view buttons: what
        // fits a phone's width with the buttons in view.
        setViewMode(QFileDialog::List);
        setDirectory(ImagePicker::albumFolder());
        for (const char* name : {"sidebar", "lookInLabel", "newFolderButton", "listModeButton", "detailModeButton"})
            if (auto* part = findChild<QWidget*>(QLatin1String(name))) part->hide();
        // Long entries would otherwise dictate the dialog's least width; now room for an icon and
        // four characters is enough for each box.
        for (auto* combo : findChildren<QComboBox*>()) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(4);
        }
    }

    void done(int result) override {
        // Accepting and cancelling both come through here. The lists have to go before the base
        // class hides the dialog and lets exec() return.
        closeLists();
        QFileDialog::done(result);
    }

private:
    void closeLists() {
        for (auto* completer : findChildren<QCompleter*>())
            if (QAbstractItemView* list = completer->popup(); list && list->isVisible()) list->hide();
        // Any other popup of the dialog's (a combo box's list).
        while (QWidget* popup = QApplication::activePopupWidget()) {
            // A popup from outside the dialog is left open, and the loop must end there: it would
            // stay the active popup and be found again forever.
            if (popup != this && !isAncestorOf(popup)) break;
            popup->close();
        }
    }
};

QStringList dialogChooser(QWidget* parent, int maximum) {
    QWidget* over = parent ? parent->window() : nullptr;
    const bool wasActive = over && over->isActiveWindow();
    AlbumDialog dialog(parent);
    if (over) dialog.setGeometry(QRect(over->mapToGlobal(QPoint(0, 0)), over->size()));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The file mode sets no upper limit on the selection: with a maximum of 3 and five files
    // chosen, the first three are kept. The clamp is for negative values, since mid() reads a
    // length of -1 as "everything".
    const QStringList files = accepted ? dialog.selectedFiles().mid(0, std::max(0, maximum)) : QStringList();
    // The window it covered takes the keys and taps again.
    if (over && (wasActive || !QApplication::activeWindow()) && over->isVisible()) {
        over->activateWindow();
        QApplication::setActiveWindow(over);
    }
    return files;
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
    // The second hop through the queue gives the answer the same timing whether the source replies
    // at once, replies later or is not there at all.
    g_camera->requestAccess([done](bool granted) {
        kit::async([done, granted] {
            if (done) done(granted);
        });
    });
}

bool ImagePicker::isCameraAvailable() { return g_camera != nullptr; }

void ImagePicker::takePhoto(std::function<void(const Image&)> done) {
    // Access is not asked for here: NotDetermined ends in a null image just as Denied does, so
    // requestCameraAccess() has to be granted first.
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
        // Counts accepted files, not examined ones, so a skipped file uses up no place. It also
        // cuts the list of an installed chooser that returns more than asked.
        if (out.size() >= maximum) break;
        const QString mime = mimes.mimeTypeForFile(path).name();
        if (mime.startsWith(QLatin1String("video/"))) {
            if (QFileInfo(path).isFile()) out << PickedMedia{PickedMedia::Kind::Video, Image(), path};
            continue;
        }
        QImageReader reader(path);
        // With the automatic turn on, the pixels would arrive already upright and the orientation
        // set below would turn them a second time.
        reader.setAutoTransform(false);
        const QImageIOHandler::Transformations t = reader.transformation();
        const QImage img = reader.read();
        if (img.isNull()) continue;
        // The file's orientation tag becomes the image's orientation.
        ImageOrientation o = ImageOrientation::Up;
        // A photo stored as 4000 by 3000 with a quarter turn clockwise keeps those pixels and
        // becomes Right, so it is 3000 by 4000 when upright. A file without a transformation stays
        // Up.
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
    // Nothing may be chosen, so neither the chooser nor the dialog is opened.
    if (maximum <= 0) return {};
    return g_chooser ? g_chooser(parent, maximum) : dialogChooser(parent, maximum);
}

QString ImagePicker::albumFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    const QString samples = Settings::string(QStringLiteral("albumFolder")).trimmed();
    if (!samples.isEmpty() && QFileInfo(samples).isDir()) return samples;
    return QDir::homePath();
}

void ImagePicker::setCameraSource(CameraSource* source) { g_camera = source; }

void ImagePicker::setFileChooser(FileChooser chooser) { g_chooser = std::move(chooser); }

} // namespace kit
