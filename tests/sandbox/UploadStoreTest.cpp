// The upload store's bounds: an owner's own oldest make room for its new
// files, each owner and the signed-out pool hold their own share, a full
// store refuses rather than drop another owner's files, old files go, and a
// file taken out is gone.

#include "sandbox/UploadStore.h"

#include <gtest/gtest.h>

using namespace sandbox;

namespace {
// A stored PNG of `owner`'s (counted against `pool` when one is named).
UploadStore::File pngOf(const QByteArray& bytes, const QString& owner, const QString& pool = {}) {
    // An empty pool leaves the file to count against its owner's own share.
    UploadStore::File file;
    file.bytes = bytes;
    file.contentType = "image/png";
    file.owner = owner;
    file.pool = pool;
    return file;
}
} // namespace

// Each case adds its files in order to a new store, then compares what is left. An empty `results`
// means the single outcomes are not compared, only the files kept and the totals.
TEST(UploadStore, KeepsEachOwnersFilesFromTheOthers) {
    const struct {
        const char* name;
        QList<std::tuple<const char*, const char*, int>> adds;   // name, owner, size
        QStringList kept;
        QList<UploadStore::Added> results;
    } cases[] = {
        {"under every bound", {{"a", "x", 2}, {"b", "y", 2}, {"c", "x", 2}}, {"a", "b", "c"}, {}},
        {"an owner's third file drops its own oldest",
         {{"a", "x", 1}, {"b", "y", 1}, {"c", "x", 1}, {"d", "x", 1}}, {"b", "c", "d"}, {}},
        {"a full store refuses the next file and drops nothing",
         {{"a", "x", 1}, {"b", "y", 1}, {"c", "z", 1}, {"d", "w", 1}}, {"a", "b", "c"},
         {UploadStore::Added::Ok, UploadStore::Added::Ok, UploadStore::Added::Ok, UploadStore::Added::Full}},
        {"so does one over the bytes left", {{"a", "x", 6}, {"b", "y", 5}}, {"a"},
         {UploadStore::Added::Ok, UploadStore::Added::Full}},
        {"a file over the byte bound is refused", {{"a", "x", 2}, {"b", "x", 11}}, {"a"},
         {UploadStore::Added::Ok, UploadStore::Added::TooLarge}},
        {"the same name replaces", {{"a", "x", 4}, {"b", "y", 4}, {"a", "x", 4}}, {"a", "b"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bounds are 3 files, 10 bytes and 2 files an owner. In the second case a, b and c
        // fill the store; d is x's third file, so a goes first and d fits. That owner's limit must
        // be applied before the store is judged full. Sizes of 6 and 5 make 11, over the 10 bytes,
        // so the second is Full, while a single file of 11 could never fit and is TooLarge.
        UploadStore store(3, 10, 2);
        QList<UploadStore::Added> results;
        for (const auto& [name, owner, size] : c.adds)
            results << store.add(QString::fromLatin1(name), pngOf(QByteArray(size, 'x'), QString::fromLatin1(owner)));
        if (!c.results.isEmpty()) { EXPECT_EQ(results, c.results); }
        QStringList kept;
        qsizetype bytes = 0;
        // The names are tried in alphabetical order, so `kept` has to be written that way in the
        // table, not by age.
        for (const char* name : {"a", "b", "c", "d"}) {
            if (const auto* file = store.find(QString::fromLatin1(name))) {
                kept << QString::fromLatin1(name);
                bytes += file->bytes.size();
            }
        }
        EXPECT_EQ(kept, c.kept);
        // The store's own total is held against the sum of the files found, so it must be kept
        // right through drops and refusals.
        EXPECT_EQ(store.bytes(), bytes);
        EXPECT_LE(store.bytes(), 10);
        EXPECT_EQ(store.count(), kept.size());
    }
}

TEST(UploadStore, OldFilesGoAndATakenFileIsGone) {
    // The bounds are wide enough here that no file goes for lack of room; only take() and age
    // remove any.
    UploadStore store(3, 10, 3);
    const qint64 start = 1'000'000'000'000;
    ASSERT_EQ(store.add(QStringLiteral("a"), pngOf("aa", QStringLiteral("x")), start), UploadStore::Added::Ok);
    ASSERT_EQ(store.add(QStringLiteral("b"), pngOf("bb", QStringLiteral("y")), start + 1000), UploadStore::Added::Ok);
    const auto taken = store.take(QStringLiteral("b"));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->bytes, QByteArray("bb"));
    EXPECT_EQ(taken->owner, QStringLiteral("y"));
    // A second take() finds nothing, and the total falls from 4 bytes to 2.
    EXPECT_FALSE(store.take(QStringLiteral("b")));
    EXPECT_EQ(store.bytes(), 2);
    // An hour on, the first file has gone when the next one comes.
    ASSERT_EQ(store.add(QStringLiteral("c"), pngOf("cc", QStringLiteral("y")), start + UploadStore::kLifetimeMs),
              UploadStore::Added::Ok);
    EXPECT_FALSE(store.find(QStringLiteral("a")));
    EXPECT_EQ(store.count(), 1);
    // Only "c" counts for y: the "b" taken out earlier has left its owner's count too.
    EXPECT_EQ(store.countOf(QStringLiteral("y")), 1);
}

TEST(UploadStoreShares, EachOwnerAndTheSignedOutPoolHoldTheirOwnShare) {
    using Add = std::tuple<const char*, const char*, const char*, int>;   // name, owner, pool, size
    const struct {
        const char* name;
        QList<Add> adds;
        QStringList kept;
        QList<UploadStore::Added> results;
    } cases[] = {
        {"an owner past its bytes gives up its own oldest",
         {{"a", "x", "", 4}, {"b", "y", "", 4}, {"c", "x", "", 4}, {"d", "x", "", 4}}, {"b", "c", "d"}, {}},
        {"one owner sending more than the store holds leaves room for the others",
         {{"a", "x", "", 6}, {"b", "x", "", 6}, {"c", "x", "", 6}, {"d", "y", "", 6}, {"e", "z", "p", 6}},
         {"c", "d", "e"}, {}},
        {"owners of a pool hold one share together, and one does not push out another's",
         {{"a", "d1", "p", 6}, {"b", "d2", "p", 6}, {"c", "x", "", 6}},
         {"a", "c"}, {UploadStore::Added::Ok, UploadStore::Added::Full, UploadStore::Added::Ok}},
        {"a pool's owner past the share gives up its own oldest",
         {{"a", "d1", "p", 6}, {"b", "d1", "p", 6}}, {"b"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bounds are 8 files, 24 bytes, 3 files an owner and 10 bytes a share. In the first
        // case x holds 4 + 4 and d would make 12, so a goes, though the store has room. In the
        // pool case d1's 6 and d2's 6 also make 12, but d2 has no file of its own to give up, so
        // it is refused; x, outside the pool, still gets in.
        UploadStore store(8, 24, 3, 10);
        QList<UploadStore::Added> results;
        for (const auto& [name, owner, pool, size] : c.adds)
            results << store.add(QString::fromLatin1(name),
                                 pngOf(QByteArray(size, 'x'), QString::fromLatin1(owner), QString::fromLatin1(pool)));
        if (!c.results.isEmpty()) {
            EXPECT_EQ(results, c.results);
        }
        QStringList kept;
        for (const char* name : {"a", "b", "c", "d", "e"})
            if (store.find(QString::fromLatin1(name))) kept << QString::fromLatin1(name);
        EXPECT_EQ(kept, c.kept);
    }
}
