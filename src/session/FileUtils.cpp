/*
 * Answers two directory paths by asking Qt's standard locations and the bundle each time, with
 * nothing cached here.
 */
#include "FileUtils.h"

#include "kit/foundation/Bundle.h"

#include <QStandardPaths>

namespace session {

QString FileUtils::documentsPath() {
    const QStringList paths = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    // The list is in order of priority, so the first is taken.
    return paths.isEmpty() ? QString() : paths.first();
}

QString FileUtils::bundleResourcePath() { return kit::Bundle::resourcePath(); }

} // namespace session
