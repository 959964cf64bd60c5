/*
 * Reads a Qt translation file on a worker, then lets the main queue install it on the application;
 * a missing file, or an application that is gone by then, ends the work silently.
 */
#include "QtTranslations.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>
#include <memory>

namespace kit {

void loadQtTranslations(const QString& language) {
    QCoreApplication* application = QCoreApplication::instance();
    if (language.isEmpty() || !application) return;
    QThread* mainThread = application->thread();
    DispatchQueue::global().async([language, mainThread] {
        auto translator = std::make_shared<std::unique_ptr<QTranslator>>(std::make_unique<QTranslator>());
        if (!(*translator)->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            return;
        (*translator)->moveToThread(mainThread);
        kit::async([translator] {
            QCoreApplication* application = QCoreApplication::instance();
            if (!application || !*translator) return;
            QTranslator* installed = translator->release();
            // The parent takes over the released translator. Parent and child must live in the
            // same thread, which is why the worker moved it first.
            installed->setParent(application);
            QCoreApplication::installTranslator(installed);
        });
    });
}

} // namespace kit
