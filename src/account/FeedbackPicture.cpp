/*
 * Turns an album file or a camera picture into what an upload needs: PNG bytes, a thumbnail and
 * the picture as sent. Both entry points bring the image upright first and end in fromUpright(),
 * which shrinks it if needed and makes all three outputs. The failures checked for come back as
 * text in the error field.
 */
#include "FeedbackPicture.h"

#include "kit/ui/Image.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace account {

namespace {

FeedbackPicture fromUpright(const QImage& upright) {
    FeedbackPicture out;
    if (upright.isNull() || upright.width() <= 0 || upright.height() <= 0) {
        out.error = QStringLiteral("获取图片失败");
        return out;
    }
    const QSize target = feedbackUploadSize(upright.size());
    const QImage sent = target == upright.size() ? upright
                                                 : upright.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBuffer buffer(&out.png);
    buffer.open(QIODevice::WriteOnly);
    sent.save(&buffer, "PNG");
    // Expanding makes the shorter side 120 and lets the longer one run over, so a square cell can
    // be filled: 960 x 720 becomes 160 x 120.
    out.thumbnail = sent.scaled(QSize(120, 120), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    out.picture = sent;
    return out;
}

} // namespace

QSize feedbackUploadSize(const QSize& size) {
    const int longer = std::max(size.width(), size.height());
    if (longer <= 960 || longer <= 0) return size;
    // 4000 x 3000 gives f = 0.24 and so 960 x 720. Very thin pictures need the lower bound: 5000 x
    // 2 would round to a height of 0.
    const double f = 960.0 / longer;
    return QSize(std::max(1, int(size.width() * f + 0.5)), std::max(1, int(size.height() * f + 0.5)));
}

FeedbackPicture prepareFeedbackFile(const QString& path) {
    FeedbackPicture out;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) {
        out.error = QStringLiteral("图片文件为空，请重新选择");
        return out;
    }
    if (info.size() > kMaxPictureFileBytes) {
        out.error = QStringLiteral("图片过大，请选择20MB以内的图片");
        return out;
    }
    QImageReader reader(path);
    // Must be set before read(), which then applies the orientation stored in the file.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        out.error = QStringLiteral("所选文件不是图片，请重新选择");
        return out;
    }
    return fromUpright(image);
}

FeedbackPicture prepareFeedbackImage(const kit::Image& image) {
    if (image.isNull()) return FeedbackPicture{QStringLiteral("获取图片失败"), {}, {}, {}};
    // Sizes count in points: a picture of scale 2 is half its pixels.
    const kit::Image upright = image.upright();
    QImage pixels = upright.pixels();
    const QSizeF points = upright.size();
    if (points.toSize() != pixels.size() && !points.isEmpty())
        pixels = pixels.scaled(points.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return fromUpright(pixels);
}

} // namespace account
