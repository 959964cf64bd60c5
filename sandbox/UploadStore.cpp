/*
 * Holds uploaded files in memory under their names, within limits on count and bytes for the
 * store, each owner and each pool. m_files has the contents, m_order the names from oldest to
 * newest and m_bytes the total size; add() and remove() change all three together. Room comes from
 * expired files and the owner's own older ones, never from another owner's live files, except when
 * a name is reused.
 */
#include "UploadStore.h"

#include <algorithm>

namespace sandbox {

UploadStore::UploadStore(int maxFiles, qsizetype maxBytes, int maxFilesPerOwner, qsizetype maxBytesPerOwner)
    : m_maxFiles(maxFiles), m_maxBytes(maxBytes), m_maxFilesPerOwner(maxFilesPerOwner),
      m_maxBytesPerOwner(maxBytesPerOwner) {}

UploadStore::Added UploadStore::add(const QString& name, File file, qint64 nowMs) {
    const qsizetype size = file.bytes.size();
    // Checked before anything is removed, since no eviction could make such a file fit.
    if (size > m_maxBytes || size > m_maxBytesPerOwner) return Added::TooLarge;
    while (!m_order.empty() && m_files.value(m_order.front()).storedAtMs <= nowMs - kLifetimeMs) remove(m_order.front());
    // Keeps each name once in m_order and its bytes from being counted twice.
    if (m_files.contains(name)) remove(name);
    // The owner's own oldest make room for its new file within its share.
    for (;;) {
        const Share own = shareOf(file.owner);
        // With a share of three files and three stored, the oldest goes and the new file becomes
        // the third again.
        if (own.files < m_maxFilesPerOwner && own.bytes + size <= m_maxBytesPerOwner) break;
        const auto oldest = std::find_if(m_order.begin(), m_order.end(),
                                         [&](const QString& n) { return m_files.value(n).owner == file.owner; });
        if (oldest == m_order.end()) break;
        remove(*oldest);
    }
    if (!file.pool.isEmpty()) {
        // Sums the pool over all its owners, against the same limits as a single owner; nothing is
        // evicted for it.
        const Share pool = shareOf({}, file.pool);
        if (pool.files >= m_maxFilesPerOwner || pool.bytes + size > m_maxBytesPerOwner) return Added::Full;
    }
    if (count() >= m_maxFiles || m_bytes + size > m_maxBytes) return Added::Full;
    file.storedAtMs = nowMs;
    m_bytes += size;
    m_files.insert(name, std::move(file));
    m_order.push_back(name);
    return Added::Ok;
}

// The pointer leads into m_files, so do not keep it across add(), take() or clear().
const UploadStore::File* UploadStore::find(const QString& name) const {
    const auto it = m_files.constFind(name);
    return it == m_files.constEnd() ? nullptr : &it.value();
}

std::optional<UploadStore::File> UploadStore::take(const QString& name) {
    const auto it = m_files.constFind(name);
    if (it == m_files.constEnd()) return std::nullopt;
    // Copied first, because remove() destroys the entry.
    File file = it.value();
    remove(name);
    return file;
}

void UploadStore::clear() {
    m_files.clear();
    m_order.clear();
    m_bytes = 0;
}

int UploadStore::countOf(const QString& owner) const { return shareOf(owner).files; }

qsizetype UploadStore::bytesOf(const QString& owner) const { return shareOf(owner).bytes; }

UploadStore::Share UploadStore::shareOf(const QString& owner, const QString& pool) const {
    Share share;
    for (const File& f : m_files) {
        // A non-empty pool selects by pool alone and ignores the owner.
        if (pool.isEmpty() ? f.owner != owner : f.pool != pool) continue;
        ++share.files;
        share.bytes += f.bytes.size();
    }
    return share;
}

void UploadStore::remove(const QString& name) {
    const auto it = m_files.find(name);
    if (it == m_files.end()) return;
    // Subtracted while the iterator is still valid; erase() ends it.
    m_bytes -= it->bytes.size();
    m_files.erase(it);
    std::erase(m_order, name);
}

} // namespace sandbox
