#pragma once
// Driving the screens as a person would: find what shows on the visible
// screen (the key window's top screen and overlays, and any other visible
// top-level window) by text, class or tag, tap it, type into it, read the
// navigation title, and render the window to a PNG for people to look at.

#include "Printers.h"
#include "kit/ui/Application.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace kit {
class ViewController;
class NavigationController;
}

namespace kit::test {

// The visible top-level widgets, the key window first.
QList<QWidget*> visibleRoots();
// Every visible widget under the visible roots (or under `root`), back to front.
QList<QWidget*> visibleViews(QWidget* root = nullptr);

// The text a widget shows: labels, buttons, line and text edits, or a
// "text" property; nullopt when it shows none.
std::optional<QString> textOf(QWidget* widget);
// More ways to read a text, for widget kinds this file does not know.
void addTextReader(std::function<std::optional<QString>(QWidget*)> reader);

QList<QWidget*> findViewsByText(const QString& text, QWidget* root = nullptr);
QWidget* findViewByText(const QString& text, QWidget* root = nullptr);
// Widgets whose text contains `part`.
QList<QWidget*> findViewsContainingText(const QString& part, QWidget* root = nullptr);
QWidget* findViewWithTag(int tag, QWidget* root = nullptr);

template <class T>
QList<T*> findViews(QWidget* root = nullptr) {
    QList<T*> out;
    for (QWidget* w : visibleViews(root))
        if (auto* t = qobject_cast<T*>(w)) out << t;
    return out;
}
template <class T>
T* findView(QWidget* root = nullptr) {
    QList<T*> all = findViews<T>(root);
    return all.isEmpty() ? nullptr : all.last();
}

// Taps the view at its centre (press and release). Refused (false) when the
// view is hidden, disabled, takes no touches, or something else lies over
// its centre.
bool tap(QWidget* view);
bool tapAt(QWidget* view, const QPointF& point);
bool tapText(const QString& text);
// Types `text` key by key into the text input in `field` (the field itself
// or the first one inside it); false when there is none.
bool typeText(QWidget* field, const QString& text);
bool clearText(QWidget* field);

// The screen on top: the key window's root, through presentations, selected
// tabs and navigation stacks.
ViewController* topViewController();
NavigationController* topNavigationController();
QString navigationTitle();

// Renders the key window to $TEST_OUTPUT_DIR/<name>.png at scale 2; answers
// the file's path (empty when it could not be written).
QString renderWindow(const QString& name);

// Recorders kept by the application object.
QList<kit::OpenedURL> openedURLs();
QList<QString> openedURLTexts();
QList<int> badgeHistory();

// The UI's per-test reset (run by the test main).
void resetUi();

} // namespace kit::test
