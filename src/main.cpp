// The executable: starts the application on Qt's event loop.

#include "kit/foundation/Bundle.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("patientapp"));
    QWidget window;
    window.setWindowTitle(kit::Bundle::infoValue(QStringLiteral("CFBundleDisplayName")).toString());
    window.setFixedSize(320, 568);
    auto* label = new QLabel(window.windowTitle(), &window);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, 0, 320, 568);
    window.setStyleSheet(QStringLiteral("background: white;"));
    window.show();
    return app.exec();
}
