#pragma once
// The byte form of keyed archives (used by KeyedArchiver and
// KeyedUnarchiver; callers use those).
//
//   archive := "KARC" version:u8(=1) value          (nothing may follow)
//   value   := tag:u8 payload
//     'N'  null                          no payload
//     'I'  integer (booleans too)        8 bytes, big-endian two's complement
//     'R'  real                          8 bytes, big-endian IEEE 754 double
//     'S'  text                          length:u32 + UTF-8
//     'D'  data                          length:u32 + bytes
//     'A'  array                         count:u32 + value*
//     'M'  dictionary                    count:u32 + (key value)*
//     'O'  object                        class:key + count:u32 + (key value)*
//   key     := length:u32 + UTF-8
// All u32 are big-endian. Reading checks every length against what is left
// and nests at most kMaxDepth levels, so any bytes read safely.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace kit {

struct ArchiveNode {
    enum class Kind : char { Null = 'N', Integer = 'I', Real = 'R', Text = 'S', Data = 'D',
                             Array = 'A', Map = 'M', Object = 'O' };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QString text;                                // Text; class name of Object
    QByteArray data;
    QList<ArchiveNode> items;                    // Array
    QList<QPair<QString, ArchiveNode>> fields;   // Map, Object (in encoding order)

    const ArchiveNode* field(const QString& key) const;   // last one with that key
};

class ArchiveFormat {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr char kVersion = 1;
    static QByteArray write(const ArchiveNode& root);
    static std::optional<ArchiveNode> read(const QByteArray& bytes);
};

} // namespace kit
