#pragma once
// GET of the files under the seed's static folder (images, web pages).
// Paths that climb out of the folder, hidden names and anything that is
// not a regular file inside it are refused.

#include "HttpResponse.h"

#include <QString>

namespace sandbox {

class StaticFiles {
public:
    explicit StaticFiles(QString root) : m_root(std::move(root)) {}

    // `path` is the decoded request path ("/images/a.png").
    HttpResponse serve(const QString& path) const;
    static QByteArray contentTypeFor(const QString& fileName);

private:
    QString m_root;
};

} // namespace sandbox
