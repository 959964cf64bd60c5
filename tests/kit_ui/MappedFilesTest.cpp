#include "kit/ui/MappedFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace kit;

namespace {

const size_t kPage = size_t(::sysconf(_SC_PAGESIZE));
constexpr size_t kPages = 256;

// Whether the page at `at` is mapped into this process now.
bool resident(const char* at) {
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    quint64 entry = 0;
    const bool read = ::pread(fd, &entry, sizeof entry, off_t(quintptr(at) / kPage * sizeof entry)) == sizeof entry;
    ::close(fd);
    return read && (entry >> 63);
}

char touch(const char* at) { return *static_cast<const volatile char*>(at); }

// A file of kPages pages, page i filled with the letter 'a' + i % 26.
struct PagedFile {
    QTemporaryDir dir;
    QFile file{dir.filePath(QStringLiteral("paged"))};
    PagedFile() {
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        for (size_t i = 0; i < kPages; ++i) file.write(QByteArray(qsizetype(kPage), char('a' + i % 26)));
        file.flush();
    }
    char* map(int protection) const {
        void* p = ::mmap(nullptr, kPages * kPage, protection, MAP_PRIVATE, int(file.handle()), 0);
        return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    }
};

} // namespace

TEST(MappedFiles, PagesReadSinceTheSnapshotGoAndComeBackFromTheFileWhileChangedPagesStay) {
    PagedFile paged;
    char* text = paged.map(PROT_READ);
    ASSERT_TRUE(text);
    touch(text);
    ASSERT_TRUE(resident(text));

    const mappedfiles::Snapshot before = mappedfiles::Snapshot::now();
    for (size_t i = 128; i < 141; ++i) touch(text + i * kPage);
    ASSERT_TRUE(resident(text + 130 * kPage));
    // A mapping made since, with changed copies of some pages (what a
    // library's relocated data is), read-only afterwards.
    char* data = paged.map(PROT_READ | PROT_WRITE);
    ASSERT_TRUE(data);
    data[5 * kPage] = 'X';
    data[130 * kPage] = 'Y';
    touch(data + 131 * kPage);
    ASSERT_EQ(::mprotect(data, kPages * kPage, PROT_READ), 0);
    EXPECT_GT(before.dropPagesReadSince(), 0);

    EXPECT_TRUE(resident(text)) << "read before the snapshot: kept";
    for (size_t i = 128; i < 141; ++i) EXPECT_FALSE(resident(text + i * kPage)) << "page " << i;
    // Read again, from the file.
    for (size_t i = 128; i < 141; ++i) EXPECT_EQ(touch(text + i * kPage), char('a' + i % 26)) << "page " << i;
    // The process's own changes are never given up.
    EXPECT_EQ(touch(data + 5 * kPage), 'X');
    EXPECT_EQ(touch(data + 130 * kPage), 'Y');
    EXPECT_FALSE(resident(data + 131 * kPage));
    EXPECT_EQ(touch(data + 131 * kPage), char('a' + 131 % 26));
    ::munmap(text, kPages * kPage);
    ::munmap(data, kPages * kPage);
}
