#pragma once
// How a paying app goes back to the app that sent it: it opens a URL of
// that app's scheme. The URL travels as its raw text through the
// incoming-URL channel this process listens on, when it listens on one,
// else straight to the running application; always on a later turn of the
// main queue, never waiting on it.

#include <QString>

namespace kit {

void openURLInCallingApp(const QString& rawText, const QString& sourceApplication);

} // namespace kit
