// The upload store's bounds: the oldest files go first, by count and by bytes.

#include "sandbox/UploadStore.h"

#include <gtest/gtest.h>

using namespace sandbox;

TEST(UploadStore, DropsTheOldestUntilANewFileFits) {
    const struct {
        const char* name;
        QList<QPair<const char*, int>> adds;   // name, size
        QStringList kept;
    } cases[] = {
        {"under both bounds", {{"a", 2}, {"b", 2}, {"c", 2}}, {"a", "b", "c"}},
        {"fourth file drops the first", {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}, {"b", "c", "d"}},
        {"a large file drops as many as it needs", {{"a", 3}, {"b", 3}, {"c", 3}, {"d", 7}}, {"c", "d"}},
        {"the same name replaces, keeping the rest", {{"a", 4}, {"b", 4}, {"a", 4}}, {"a", "b"}},
        {"a file over the byte bound is refused", {{"a", 2}, {"b", 11}}, {"a"}},
    };
    for (const auto& c : cases) {
        UploadStore store(3, 10);
        for (const auto& [name, size] : c.adds) store.add(QString::fromLatin1(name), {QByteArray(size, 'x'), "image/png"});
        QStringList kept;
        qsizetype bytes = 0;
        for (const char* name : {"a", "b", "c", "d"}) {
            if (const auto* file = store.find(QString::fromLatin1(name))) {
                kept << QString::fromLatin1(name);
                bytes += file->bytes.size();
            }
        }
        EXPECT_EQ(kept, c.kept) << c.name;
        EXPECT_EQ(store.bytes(), bytes) << c.name;
        EXPECT_LE(store.bytes(), 10) << c.name;
        EXPECT_EQ(store.count(), kept.size()) << c.name;
    }
}
