/*
 * Compares version texts part by part as 64-bit integers; the first difference decides.
 */
#include "VersionNumber.h"

#include "kit/foundation/Value.h"

#include <QStringList>

namespace app {

int VersionNumber::compare(const QString& a, const QString& b) {
    const QStringList pa = a.trimmed().split(u'.');
    const QStringList pb = b.trimmed().split(u'.');
    // The longer text sets the count: "2.1" against "2.1.1" differs only at i = 2, giving -1.
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 va = i < pa.size() ? kit::longLongValue(pa[i]) : 0;
        const qint64 vb = i < pb.size() ? kit::longLongValue(pb[i]) : 0;
        if (va != vb) return va < vb ? -1 : 1;
    }
    return 0;
}

} // namespace app
