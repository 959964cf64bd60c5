/*
 * Found by argument-dependent lookup, so these overloads stay in the global namespace, where Qt's
 * types live.
 */
#pragma once
// Readable failure messages for Qt values in GoogleTest assertions.

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Hex keeps unprintable bytes readable: the two bytes "A\n" show as QByteArray(410a).
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << "QByteArray(" << b.toHex().toStdString() << ')'; }
inline void PrintTo(const QPointF& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QRectF& r, std::ostream* os) {
    *os << '(' << r.x() << ", " << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}
