#pragma once
// Pictures from the camera and the album. There is no camera on the
// desktop: its authorisation reads "restricted" unless a camera source is
// installed (tests install a fake). The album is a file dialog limited to a
// number of files; tests install a chooser instead of the dialog.

#include "Image.h"

#include <QList>
#include <QStringList>
#include <functional>

class QWidget;

namespace kit {

enum class CameraAuthorization { NotDetermined, Restricted, Denied, Authorized };

struct PickedMedia {
    enum class Kind { Photo, Video };
    Kind kind = Kind::Photo;
    Image image;     // full size, with its orientation (null for a video)
    QString path;
};

class CameraSource {
public:
    virtual ~CameraSource() = default;
    virtual CameraAuthorization authorization() const = 0;
    // Asks the user; answers whether access was granted.
    virtual void requestAccess(std::function<void(bool)> done) = 0;
    // Takes a picture; a null image when the user cancelled.
    virtual void capture(std::function<void(const Image&)> done) = 0;
};

class ImagePicker {
public:
    static CameraAuthorization cameraAuthorization();
    // The answer comes on the main queue.
    static void requestCameraAccess(std::function<void(bool granted)> done);
    static bool isCameraAvailable();
    // Takes a picture; `done` (main queue) gets the original image, or a
    // null one when cancelled or no camera may be used.
    static void takePhoto(std::function<void(const Image& original)> done);

    // Lets the user choose at most `maximum` pictures or videos; `done`
    // (main queue) gets them in the order chosen, unreadable files left out.
    static void pickFromAlbum(QWidget* parent, int maximum, std::function<void(const QList<PickedMedia>&)> done);
    // The files the user chose (the dialog offers at most `maximum`), unread:
    // for callers that read them off the main thread and say why a file
    // cannot be used.
    static QStringList chooseFromAlbum(QWidget* parent, int maximum);
    // The folder the album's dialog opens in: the user's pictures folder
    // when it exists, else the folder the "albumFolder" setting names (the
    // demo's sample pictures) when that exists, else the home folder.
    static QString albumFolder();

    // --- tests ---
    static void setCameraSource(CameraSource* source);   // not owned; nullptr: none
    using FileChooser = std::function<QStringList(QWidget* parent, int maximum)>;
    static void setFileChooser(FileChooser chooser);     // empty: the file dialog
};

} // namespace kit
