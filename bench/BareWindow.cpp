// The anchor of the start-up benchmark: a bare Qt window with one label, the
// app's window size, ending at its first frame the same way the app does.

#include "kit/ui/FirstFrame.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("hello"));
    label.resize(320, 568);
    kit::exitAfterFirstFrameIfAsked(&label);
    label.show();
    return QApplication::exec();
}
