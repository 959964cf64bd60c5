#pragma once
// Files received by the upload path, served back under "/uploads/<name>"
// until the next reset. Bounded by count and by bytes: adding to a full
// store drops the oldest files until the new one fits.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <deque>

namespace sandbox {

class UploadStore {
public:
    static constexpr int kMaxFiles = 64;
    static constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;

    struct File {
        QByteArray bytes;
        QByteArray contentType;
    };

    explicit UploadStore(int maxFiles = kMaxFiles, qsizetype maxBytes = kMaxBytes);

    // False (and nothing dropped) when the file alone is over the byte bound.
    bool add(const QString& name, File file);
    const File* find(const QString& name) const;
    void clear();
    int count() const { return int(m_files.size()); }
    qsizetype bytes() const { return m_bytes; }

private:
    void dropOldest();

    int m_maxFiles;
    qsizetype m_maxBytes;
    QHash<QString, File> m_files;
    std::deque<QString> m_order;   // oldest first
    qsizetype m_bytes = 0;
};

} // namespace sandbox
