#include "MappedFiles.h"

#include <QFile>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kit::mappedfiles {

namespace {

struct Mapping {
    quintptr start = 0;
    quintptr end = 0;
    QString key;   // "start-end path"
};

// The read-only mappings of regular files, from /proc/self/maps ("start-end
// perms offset dev inode path"). Shared memory and files gone from the disk
// are left out: their pages are not read from a file again.
std::vector<Mapping> readOnlyFileMappings() {
    std::vector<Mapping> out;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return out;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 6 || !parts[5].startsWith('/') || parts[1].size() < 4 || parts[1][1] != '-') continue;
        const QByteArray path = parts.mid(5).join(' ');
        if (path.startsWith("/dev/") || path.endsWith(" (deleted)")) continue;
        const QList<QByteArray> range = parts[0].split('-');
        bool ok1 = false, ok2 = false;
        Mapping m;
        m.start = range.value(0).toULongLong(&ok1, 16);
        m.end = range.value(1).toULongLong(&ok2, 16);
        if (!ok1 || !ok2 || m.end <= m.start) continue;
        m.key = QString::fromLatin1(parts[0]) + QLatin1Char(' ') + QString::fromLocal8Bit(path);
        out.push_back(std::move(m));
    }
    return out;
}

// The page map: one 64-bit entry a page. Bit 63: resident; bit 61: a page
// of the file (or shared), not the process's own changed copy.
constexpr quint64 kPresent = quint64(1) << 63;
constexpr quint64 kFilePage = quint64(1) << 61;

class PageMap {
public:
    PageMap() : m_fd(::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC)), m_page(quintptr(::sysconf(_SC_PAGESIZE))) {}
    ~PageMap() {
        if (m_fd >= 0) ::close(m_fd);
    }
    PageMap(const PageMap&) = delete;
    PageMap& operator=(const PageMap&) = delete;

    quintptr pageSize() const { return m_page; }
    // The entries of the mapping's pages; empty when they cannot be read.
    const std::vector<quint64>& entries(const Mapping& m) {
        const size_t pages = (m.end - m.start) / m_page;
        m_entries.resize(pages);
        const ssize_t want = ssize_t(pages * sizeof(quint64));
        if (m_fd < 0 || ::pread(m_fd, m_entries.data(), size_t(want), off_t(m.start / m_page * sizeof(quint64))) != want)
            m_entries.clear();
        return m_entries;
    }

private:
    int m_fd;
    quintptr m_page;
    std::vector<quint64> m_entries;
};

} // namespace

Snapshot Snapshot::now() {
    Snapshot s;
    PageMap map;
    for (const Mapping& m : readOnlyFileMappings()) {
        const std::vector<quint64>& entries = map.entries(m);
        std::vector<bool> resident(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) resident[i] = entries[i] & kPresent;
        s.m_resident.insert(m.key, std::move(resident));
    }
    return s;
}

qint64 Snapshot::dropPagesReadSince() const {
    PageMap map;
    const quintptr page = map.pageSize();
    qint64 bytes = 0;
    for (const Mapping& m : readOnlyFileMappings()) {
        const auto before = m_resident.constFind(m.key);
        const std::vector<quint64>& entries = map.entries(m);
        // Runs of pages to drop, each given back with one call. A read-only
        // mapping cannot be written, so no page changes between the look and
        // the call.
        size_t run = 0;
        for (size_t i = 0; i <= entries.size(); ++i) {
            const bool drop = i < entries.size() && (entries[i] & kPresent) && (entries[i] & kFilePage) &&
                              (before == m_resident.cend() || i >= before->size() || !(*before)[i]);
            if (drop) continue;
            if (i > run && ::madvise(reinterpret_cast<void*>(m.start + run * page), (i - run) * page, MADV_DONTNEED) == 0)
                bytes += qint64((i - run) * page);
            run = i + 1;
        }
    }
    return bytes;
}

} // namespace kit::mappedfiles
