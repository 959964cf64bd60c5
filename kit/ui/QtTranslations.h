#pragma once
// Qt's own texts in the app's language: the buttons and labels of the
// dialogs Qt draws (the album's file dialog), as a phone's system dialogs
// speak the phone's language.

#include <QString>

namespace kit {

// Reads Qt's translations of its base module for `language` ("zh_CN", from
// Qt's translations folder) on a worker and installs them on the main queue,
// once that is done; returns at once. Nothing when they are not there.
void loadQtTranslations(const QString& language);

} // namespace kit
