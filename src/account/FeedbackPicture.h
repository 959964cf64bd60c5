#pragma once
// A picture made ready for the feedback upload, off the main thread: read
// (upright), scaled so that its longer side is at most 960 points with its
// proportions kept, and encoded as PNG, with a small copy for the grid.

#include <QImage>
#include <QString>

namespace kit {
class Image;
}

namespace account {

struct FeedbackPicture {
    QString error;     // why it cannot be sent; empty when it can
    QByteArray png;    // what is uploaded
    QImage thumbnail;  // what the grid shows
    QImage picture;    // the picture sent, for the preview
};

// Largest file taken from the album.
constexpr qint64 kMaxPictureFileBytes = 20 * 1024 * 1024;

// From a file the album gave (a worker thread's call).
FeedbackPicture prepareFeedbackFile(const QString& path);
// From a picture the camera took (a worker thread's call).
FeedbackPicture prepareFeedbackImage(const kit::Image& image);
// The size a picture of `size` is sent at: the longer side at most 960.
QSize feedbackUploadSize(const QSize& size);

} // namespace account
