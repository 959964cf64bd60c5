#pragma once
// The persisted flags the core reads at start-up ("isFirstOpenApp"), kept
// with the other disk flags.

#include <QString>
#include <QVariant>

namespace app {

class DiskFlags {
public:
    static QVariant value(const QString& key);
    static void setValue(const QVariant& value, const QString& key);
};

} // namespace app
