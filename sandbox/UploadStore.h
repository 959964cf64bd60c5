#pragma once
// Files received by the upload path, served back under "/uploads/<name>"
// until a feedback uses them, they grow old or the next reset. Each file has
// its owner (who sent it: a signed-in account, or a signed-out device), and
// the store is bounded so that no owner fills it for the others:
// - an owner holds at most kMaxFilesPerOwner files and kMaxBytesPerOwner
//   bytes (its share): a new file beyond gives up that owner's own oldest;
// - owners may share one pool (every signed-out device together), which
//   holds one owner's share in all: past it a new file of the pool is
//   refused rather than push out another device's;
// - files older than kLifetimeMs go;
// - past kMaxFiles or kMaxBytes in all a new file is refused.
// One owner's files never push out another's.

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>
#include <deque>
#include <optional>

namespace sandbox {

class UploadStore {
public:
    static constexpr int kMaxFiles = 64;
    static constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;
    static constexpr int kMaxFilesPerOwner = 18;                   // twice a feedback's nine pictures
    static constexpr qsizetype kMaxBytesPerOwner = 20 * 1024 * 1024;   // nine of the app's larger pictures
    static constexpr qint64 kLifetimeMs = 60LL * 60 * 1000;

    struct File {
        QByteArray bytes;
        QByteArray contentType;
        QString owner;
        QString pool;          // the share it counts against: empty for its owner's own
        QSize size;            // the picture's, as its check found it
        qint64 storedAtMs = 0;
    };
    enum class Added { Ok, TooLarge, Full };

    explicit UploadStore(int maxFiles = kMaxFiles, qsizetype maxBytes = kMaxBytes, int maxFilesPerOwner = kMaxFilesPerOwner,
                         qsizetype maxBytesPerOwner = kMaxBytesPerOwner);

    // Files stored before `nowMs` - kLifetimeMs go first.
    Added add(const QString& name, File file, qint64 nowMs = 0);
    const File* find(const QString& name) const;
    // Takes the file out of the store (a feedback used it).
    std::optional<File> take(const QString& name);
    void clear();
    int count() const { return int(m_files.size()); }
    qsizetype bytes() const { return m_bytes; }
    int countOf(const QString& owner) const;
    qsizetype bytesOf(const QString& owner) const;

private:
    struct Share {
        int files = 0;
        qsizetype bytes = 0;
    };
    // What the owner's (or, with `pool`, the pool's) files hold.
    Share shareOf(const QString& owner, const QString& pool = {}) const;
    void remove(const QString& name);

    int m_maxFiles;
    qsizetype m_maxBytes;
    int m_maxFilesPerOwner;
    qsizetype m_maxBytesPerOwner;
    QHash<QString, File> m_files;
    std::deque<QString> m_order;   // oldest first
    qsizetype m_bytes = 0;
};

} // namespace sandbox
