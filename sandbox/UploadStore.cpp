#include "UploadStore.h"

#include <algorithm>

namespace sandbox {

UploadStore::UploadStore(int maxFiles, qsizetype maxBytes, int maxFilesPerOwner)
    : m_maxFiles(maxFiles), m_maxBytes(maxBytes), m_maxFilesPerOwner(maxFilesPerOwner) {}

UploadStore::Added UploadStore::add(const QString& name, File file, qint64 nowMs) {
    if (file.bytes.size() > m_maxBytes) return Added::TooLarge;
    while (!m_order.empty() && m_files.value(m_order.front()).storedAtMs <= nowMs - kLifetimeMs) remove(m_order.front());
    if (m_files.contains(name)) remove(name);
    // The owner's own oldest make room for its new file.
    while (countOf(file.owner) >= m_maxFilesPerOwner) {
        const auto oldest = std::find_if(m_order.begin(), m_order.end(),
                                         [&](const QString& n) { return m_files.value(n).owner == file.owner; });
        if (oldest == m_order.end()) break;
        remove(*oldest);
    }
    if (count() >= m_maxFiles || m_bytes + file.bytes.size() > m_maxBytes) return Added::Full;
    file.storedAtMs = nowMs;
    m_bytes += file.bytes.size();
    m_files.insert(name, std::move(file));
    m_order.push_back(name);
    return Added::Ok;
}

const UploadStore::File* UploadStore::find(const QString& name) const {
    const auto it = m_files.constFind(name);
    return it == m_files.constEnd() ? nullptr : &it.value();
}

std::optional<UploadStore::File> UploadStore::take(const QString& name) {
    const auto it = m_files.constFind(name);
    if (it == m_files.constEnd()) return std::nullopt;
    File file = it.value();
    remove(name);
    return file;
}

void UploadStore::clear() {
    m_files.clear();
    m_order.clear();
    m_bytes = 0;
}

int UploadStore::countOf(const QString& owner) const {
    return int(std::count_if(m_files.cbegin(), m_files.cend(), [&](const File& f) { return f.owner == owner; }));
}

void UploadStore::remove(const QString& name) {
    const auto it = m_files.find(name);
    if (it == m_files.end()) return;
    m_bytes -= it->bytes.size();
    m_files.erase(it);
    std::erase(m_order, name);
}

} // namespace sandbox
