#pragma once
// Handing the pages of mapped files (libraries, data files) back to the
// system once what read them is done: the web engine reads some 60 MiB of its
// library and data while it shows pages, and those pages stay counted as the
// app's memory until the system takes them back.

#include <QHash>
#include <QString>
#include <vector>

namespace kit::mappedfiles {

// Which pages of each read-only file mapping were resident at one moment.
class Snapshot {
public:
    static Snapshot now();

    // Drops from this process the resident pages of read-only file mappings
    // that were not resident in this snapshot (all of them for a mapping made
    // since). Only pages that are the file's own unchanged copies go: they
    // are read from the file again when next touched; pages the process
    // changed (relocated data) stay. The bytes dropped.
    qint64 dropPagesReadSince() const;

private:
    // By "start-end path": one bit a page.
    QHash<QString, std::vector<bool>> m_resident;
};

} // namespace kit::mappedfiles
