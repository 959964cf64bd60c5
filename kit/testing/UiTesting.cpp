/*
 * Finds widgets in the live widget tree and sends them synthetic mouse and key events, so tests go
 * through the same event handlers as a user. Searches build on visibleViews(), which lists widgets
 * back to front, and on textOf(), which reads a widget's text; the single-result finders take the
 * last match, the front-most. Taps are checked for enabled state, touch handling and overlap
 * before an event is sent. Events are delivered synchronously, so direct effects have happened
 * when a call returns, while queued work still needs the event loop.
 */
#include "UiTesting.h"
#include "ControlTesting.h"

#include "Testing.h"

#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/foundation/Device.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <vector>

namespace kit::test {

namespace {
// A static inside the function is built on first use, so readers can be registered even during
// another file's static initialisation.
std::vector<std::function<std::optional<QString>(QWidget*)>>& readers() {
    static std::vector<std::function<std::optional<QString>(QWidget*)>> r;
    return r;
}

// Parents come before their children, and children follow Qt's stacking order, so later entries
// lie further forward. Child windows are skipped because they count as roots of their own, and a
// hidden child takes its whole subtree with it. The starting widget is not checked here; callers
// do that.
void collect(QWidget* w, QList<QWidget*>& out) {
    out << w;
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isWindow() || child->isHidden()) continue;
        collect(child, out);
    }
}

// One refusing ancestor is enough to refuse for everything inside it. The walk includes the widget
// itself and ends at its window.
bool takesTouches(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* v = qobject_cast<View*>(p); v && !v->isUserInteractionEnabled()) return false;
        if (p->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
        if (p->isWindow()) break;
    }
    return true;
}

void sendMouse(QWidget* target, QEvent::Type type, const QPointF& local) {
    QWidget* top = target->window();
    // mapTo() is given whole pixels, so the rounding remainder is added back. A local point (10.5,
    // 4.25) rounds to (11, 4); in a target at (100, 50) that maps to (111, 54), and adding (-0.5,
    // 0.25) gives (110.5, 54.25).
    const QPointF scene = QPointF(target->mapTo(top, local.toPoint())) + (local - QPointF(local.toPoint()));
    const QPointF global = QPointF(target->mapToGlobal(local.toPoint()));
    // Qt reports the buttons still held after the event, so a release carries none.
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, scene, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The field itself wins over anything inside it. Among descendants a line edit is preferred to a
// text edit, and that to a plain text edit, whatever their positions.
QWidget* textInput(QWidget* field) {
    if (!field) return nullptr;
    if (qobject_cast<QLineEdit*>(field) || qobject_cast<QTextEdit*>(field) || qobject_cast<QPlainTextEdit*>(field))
        return field;
    if (auto* le = field->findChild<QLineEdit*>()) return le;
    if (auto* te = field->findChild<QTextEdit*>()) return te;
    if (auto* pe = field->findChild<QPlainTextEdit*>()) return pe;
    return nullptr;
}

void sendKey(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}
} // namespace

QList<QWidget*> visibleRoots() {
    QList<QWidget*> roots;
    if (Window* key = Window::keyWindow(); key && key->isVisible()) roots << key;
    // The contains check keeps the key window from being listed twice, as it may be among the
    // top-level widgets too. Windows listed after it win in finders that take the last match.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !roots.contains(w)) roots << w;
    return roots;
}

QList<QWidget*> visibleViews(QWidget* root) {
    QList<QWidget*> out;
    if (root) {
        // A hidden root gives an empty list, not a search of the other windows.
        if (!root->isHidden()) collect(root, out);
        return out;
    }
    for (QWidget* r : visibleRoots()) collect(r, out);
    return out;
}

void addTextReader(std::function<std::optional<QString>(QWidget*)> reader) {
    readers().push_back(std::move(reader));
}

// An empty label gives an empty string, not nullopt. Registered readers are asked only after the
// known classes, so they cannot override those; the first reader with an answer wins, and the
// "text" property is the last resort.
std::optional<QString> textOf(QWidget* w) {
    if (!w) return std::nullopt;
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* le = qobject_cast<QLineEdit*>(w)) return le->text();
    if (auto* te = qobject_cast<QTextEdit*>(w)) return te->toPlainText();
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) return pe->toPlainText();
    if (auto* label = qobject_cast<Label*>(w)) return label->text();
    if (auto* button = qobject_cast<Button*>(w)) return button->currentTitle();
    for (auto& reader : readers())
        if (auto text = reader(w)) return text;
    QVariant v = w->property("text");
    if (v.isValid() && v.canConvert<QString>()) return v.toString();
    return std::nullopt;
}

QList<QWidget*> findViewsByText(const QString& text, QWidget* root) {
    QList<QWidget*> out;
    for (QWidget* w : visibleViews(root)) {
        if (auto t = textOf(w); !t || *t != text) continue;
        // A control showing the text through a part of its own (a button's
        // title label) is found as the control, not as the part.
        bool insideMatch = false;
        // The climb looks at all ancestors below `root`, not just the parent, since a part may be
        // nested deeper. A match in `root` itself does not suppress its parts.
        for (QWidget* p = w->parentWidget(); p && p != root && !p->isWindow(); p = p->parentWidget()) {
            if (auto pt = textOf(p); pt && *pt == text) { insideMatch = true; break; }
        }
        if (!insideMatch) out << w;
    }
    return out;
}

QWidget* findViewByText(const QString& text, QWidget* root) {
    QList<QWidget*> all = findViewsByText(text, root);
    return all.isEmpty() ? nullptr : all.last();   // the front-most
}

QList<QWidget*> findViewsContainingText(const QString& part, QWidget* root) {
    QList<QWidget*> out;
    for (QWidget* w : visibleViews(root))
        if (auto t = textOf(w); t && t->contains(part)) out << w;
    return out;
}

// The last match wins, so the front-most widget is returned when tags repeat. A View's own tag is
// not matched for 0; the "kitTag" property is tried whenever the own tag did not match.
QWidget* findViewWithTag(int tag, QWidget* root) {
    QWidget* found = nullptr;
    for (QWidget* w : visibleViews(root)) {
        if (auto* v = qobject_cast<View*>(w); v && v->tag() == tag && tag != 0) found = w;
        else if (QVariant t = w->property("kitTag"); t.isValid() && t.toInt() == tag) found = w;
    }
    return found;
}

// True means that a press was delivered, not that the widget reacted to it.
bool tapAt(QWidget* view, const QPointF& point) {
    if (!view || !view->isVisible() || !view->isEnabled()) return false;
    // Controls keep their own enabled flag.
    for (QWidget* w = view; w && !w->isWindow(); w = w->parentWidget())
        if (auto* control = qobject_cast<Control*>(w); control && !control->isEnabled()) return false;
    // A view inside one that takes no touches gets none.
    if (view->parentWidget() && !view->isWindow() && !takesTouches(view->parentWidget())) return false;
    QWidget* top = view->window();
    const QPoint inTop = view->mapTo(top, point.toPoint());
    // childAt() gives the deepest visible child at the point, or null where only the window's own
    // surface lies there.
    QWidget* hit = top->childAt(inTop);
    if (!hit) hit = top;
    // The touch lands on the view or on what it holds; a view that takes no
    // touches itself (a label on a button) passes it to the one below.
    const bool onView = hit == view || view->isAncestorOf(hit);
    // For a label that takes no touches on a button, the hit is the button, an ancestor of the
    // label, so the tap still counts.
    const bool passedDown = !takesTouches(view) && hit->isAncestorOf(view);
    if (!onView && !passedDown) return false;   // something lies over it
    const QPointF local = QPointF(hit->mapFrom(top, inTop));
    // The press handler may delete the widget. The guard then turns null, and the release is
    // skipped rather than sent to a dead object.
    QPointer<QWidget> guard(hit);
    sendMouse(hit, QEvent::MouseButtonPress, local);
    if (!guard) return true;
    sendMouse(hit, QEvent::MouseButtonRelease, local);
    return true;
}

bool tap(QWidget* view) {
    if (!view) return false;
    return tapAt(view, QPointF(view->width() / 2.0, view->height() / 2.0));
}

// With no match the null view makes tap() return false; with several, the front-most is tapped.
bool tapText(const QString& text) { return tap(findViewByText(text)); }

// Existing text is kept; use clearText() first to replace it.
bool typeText(QWidget* field, const QString& text) {
    QWidget* input = textInput(field);
    if (!input || !input->isEnabled()) return false;
    input->setFocus(Qt::OtherFocusReason);
    // setFocus() brings a focus-in event only in an active window, so one is sent by hand for
    // handlers that start editing on focus.
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(input, &focus);
    // Splitting by code point keeps an emoji outside the basic plane as one key press instead of
    // two surrogate halves.
    for (uint code : text.toUcs4()) sendKey(input, Qt::Key_unknown, QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1));
    return true;
}

bool clearText(QWidget* field) {
    QWidget* input = textInput(field);
    if (!input || !input->isEnabled()) return false;
    input->setFocus(Qt::OtherFocusReason);
    // Selecting all and pressing Backspace goes through the input's key handling, so a line edit
    // emits textEdited, which clear() would not.
    if (auto* le = qobject_cast<QLineEdit*>(input)) le->selectAll();
    else if (auto* te = qobject_cast<QTextEdit*>(input)) te->selectAll();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(input)) pe->selectAll();
    sendKey(input, Qt::Key_Backspace, {});
    return true;
}

ViewController* topViewController() {
    Window* window = Window::keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    ViewController* vc = window->rootViewController().get();
    while (true) {
        // A presentation covers tabs and stacks, so it is checked first at every level. A tab bar
        // whose selected tab is a navigation stack leads to that stack's top screen, then to
        // whatever that screen presents. A container with nothing inside is itself the answer.
        if (ViewControllerPtr presented = vc->presentedViewController(); presented && presented.get() != vc) {
            vc = presented.get();
            continue;
        }
        if (auto* tabs = qobject_cast<TabBarController*>(vc)) {
            if (ViewControllerPtr selected = tabs->selectedViewController()) {
                vc = selected.get();
                continue;
            }
        }
        if (auto* nav = qobject_cast<NavigationController*>(vc)) {
            if (ViewControllerPtr top = nav->topViewController()) {
                vc = top.get();
                continue;
            }
        }
        return vc;
    }
}

NavigationController* topNavigationController() {
    ViewController* top = topViewController();
    if (!top) return nullptr;
    // An empty navigation controller ends the search as the top screen, so it is returned
    // directly.
    if (auto* nav = qobject_cast<NavigationController*>(top)) return nav;
    return top->navigationController();
}

QString navigationTitle() {
    NavigationController* nav = topNavigationController();
    // A hidden bar shows no title, so the answer is empty even when the screen has one.
    if (!nav || nav->isNavigationBarHidden()) return {};
    return nav->navigationBar()->title();
}

QString renderWindow(const QString& name) {
    Window* window = Window::keyWindow();
    if (!window) return {};
    QString dir = qEnvironmentVariable("TEST_OUTPUT_DIR");
    // Without the environment variable, images go to a folder under the system's temporary
    // directory.
    if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("patientapp-test-output"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    QImage image = window->snapshot(Device::screenScale());
    return image.save(path, "PNG") ? path : QString();
}

QList<kit::OpenedURL> openedURLs() { return Application::shared().openedURLs(); }

QList<QString> openedURLTexts() {
    QList<QString> out;
    for (const auto& u : Application::shared().openedURLs()) out << u.text;
    return out;
}

QList<int> badgeHistory() { return Application::shared().badgeHistory(); }

// Tests share one process, so controls, the application's recorders and presentations would
// otherwise carry over into the next test.
void resetUi() {
    resetControls();
    Application::shared().resetForTesting();
    ViewController::resetPresentationsForTesting();
}

} // namespace kit::test
