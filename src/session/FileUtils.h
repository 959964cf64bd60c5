#pragma once
// Two directory paths the app reads files from.

#include <QString>

namespace session {

class FileUtils {
public:
    // The user's documents directory, a null text when the system lists none.
    static QString documentsPath();
    // The bundle's resource directory.
    static QString bundleResourcePath();
};

} // namespace session
