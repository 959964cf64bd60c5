#pragma once
// Uploads one picture ({"upload": image}) through the upload client: envelope
// and the list of stored files (CommonUpload) when code and flag are 0.

#include "TaskBase.h"

#include <QList>

#include "kit/net/HttpRequest.h"

namespace net {

class UploadImageTask : public TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
    // The form's one part: "upload", "<local yyyyMMddHHmmss>.png", image/png.
    static void constructImageForm(QList<kit::HttpFilePart>& formData, const QVariantMap& params);
};

} // namespace net
