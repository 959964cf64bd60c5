/*
 * Sends one picture as a one-part multipart form and turns the reply into a list of CommonUpload.
 * The start hands the upload client a block that builds the form from the parameters, and a reply
 * handler that applies the code-and-flag rule. The client runs the block at once, so scaling and
 * PNG encoding are finished on the calling thread before the request is handed to the session.
 */
#include "UploadImageTask.h"

#include "CommonUpload.h"
#include "DataTools.h"
#include "VantoroHttpClientHZ.h"

#include "kit/foundation/Clock.h"

#include <QBuffer>
#include <QImage>

namespace net {

void UploadImageTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return VantoroHttpClientHZ::shareClient().POST(
                QStringLiteral("/upload/commonupload?type=8"), params,
                [params](QList<kit::HttpFilePart>& formData) { constructImageForm(formData, params); },
                std::move(reply));
        },
        false, [completion](const ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = DataTools::extractList<CommonUpload>(response, QStringLiteral("data"));
            if (completion) completion(result, data);
        });
}

void UploadImageTask::constructImageForm(QList<kit::HttpFilePart>& formData, const QVariantMap& params) {
    const QVariant picture = params.value(QStringLiteral("upload"));
    QByteArray png;
    if (picture.typeId() == QMetaType::QImage) {
        QImage image = picture.value<QImage>();
        // Sizes in points: a picture over 960 on either side goes out with its
        // longer side at 960, its proportions kept.
        const double scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
        // For example, 3000 x 2000 pixels at ratio 2 is 1500 x 1000 points, so the box is 1920 x
        // 1920 pixels and the picture leaves at 1920 x 1280.
        if (image.width() / scale > 960 || image.height() / scale > 960)
            image = image.scaled(int(960 * scale), int(960 * scale), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    } else if (picture.typeId() == QMetaType::QByteArray) {
        // Bytes go out as given, neither scaled nor encoded again.
        png = picture.toByteArray();
    }
    const QDateTime now = kit::currentDateTime().toTimeZone(kit::currentTimeZone());
    formData.append({QStringLiteral("upload"), now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".png"),
                     QStringLiteral("image/png"), png});
}

} // namespace net
