#include "UploadStore.h"

namespace sandbox {

UploadStore::UploadStore(int maxFiles, qsizetype maxBytes) : m_maxFiles(maxFiles), m_maxBytes(maxBytes) {}

bool UploadStore::add(const QString& name, File file) {
    if (file.bytes.size() > m_maxBytes) return false;
    if (m_files.contains(name)) {
        m_bytes -= m_files.value(name).bytes.size();
        m_files.remove(name);
        std::erase(m_order, name);
    }
    while (!m_order.empty()
           && (count() >= m_maxFiles || m_bytes + file.bytes.size() > m_maxBytes))
        dropOldest();
    m_bytes += file.bytes.size();
    m_files.insert(name, std::move(file));
    m_order.push_back(name);
    return true;
}

const UploadStore::File* UploadStore::find(const QString& name) const {
    const auto it = m_files.constFind(name);
    return it == m_files.constEnd() ? nullptr : &it.value();
}

void UploadStore::clear() {
    m_files.clear();
    m_order.clear();
    m_bytes = 0;
}

void UploadStore::dropOldest() {
    const QString name = m_order.front();
    m_order.pop_front();
    m_bytes -= m_files.value(name).bytes.size();
    m_files.remove(name);
}

} // namespace sandbox
