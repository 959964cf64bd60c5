#pragma once
// A multipart/form-data body cut into its parts.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace sandbox {

struct MultipartPart {
    QList<QPair<QByteArray, QByteArray>> headers;
    QString name;          // from Content-Disposition
    QString fileName;      // empty for plain fields
    bool hasFileName = false;
    QByteArray contentType;
    QByteArray data;
};

class MultipartForm {
public:
    static constexpr int kMaxParts = 64;

    // contentType: the request's Content-Type header (with the boundary).
    static std::optional<MultipartForm> parse(const QByteArray& contentType, const QByteArray& body,
                                              QString* error);

    const QList<MultipartPart>& parts() const { return m_parts; }
    const MultipartPart* part(const QString& name) const;

private:
    QList<MultipartPart> m_parts;
};

} // namespace sandbox
