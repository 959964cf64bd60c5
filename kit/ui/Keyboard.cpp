/*
 * Keeps track of the one input being edited and announces an on-screen keyboard to match. Inputs
 * report their start and end here, and each accepted report posts a "will" and a "did"
 * notification back to back.
 */
#include "Keyboard.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/NotificationCenter.h"

#include <QMetaObject>

namespace kit {

namespace {
QPointer<QWidget> g_first;
bool g_keyboardVisible = false;

void post(bool show) {
    // Set before posting, so an observer that asks isVisible() during the "will" notification gets
    // the new state.
    g_keyboardVisible = show;
    const QVariantMap info{{QStringLiteral("height"), Keyboard::height()},
                           {QStringLiteral("duration"), 0.25}};
    auto& nc = NotificationCenter::defaultCenter();
    nc.post(show ? Keyboard::willShowNotification() : Keyboard::willHideNotification(), {}, info);
    nc.post(show ? Keyboard::didShowNotification() : Keyboard::didHideNotification(), {}, info);
}
} // namespace

QString Keyboard::willShowNotification() { return QStringLiteral("KeyboardWillShowNotification"); }
QString Keyboard::willHideNotification() { return QStringLiteral("KeyboardWillHideNotification"); }
QString Keyboard::didShowNotification() { return QStringLiteral("KeyboardDidShowNotification"); }
QString Keyboard::didHideNotification() { return QStringLiteral("KeyboardDidHideNotification"); }

double Keyboard::height() { return Settings::value(QStringLiteral("keyboard_height"), 216).toDouble(); }

bool Keyboard::isVisible() { return g_keyboardVisible; }

QWidget* Keyboard::firstResponder() { return g_first.data(); }

void Keyboard::simulateWillShow() { post(true); }
void Keyboard::simulateWillHide() { post(false); }

void Keyboard::inputDidBegin(QWidget* input) {
    if (g_first == input) return;
    QPointer<QWidget> old = g_first;
    // The new input is recorded before the old one resigns. If the old one then reports its end,
    // inputDidEnd() no longer recognises it and posts no hide between the two fields.
    g_first = input;
    if (old) QMetaObject::invokeMethod(old, "resignFirstResponder", Qt::DirectConnection);
    post(true);
}

void Keyboard::inputDidEnd(QWidget* input) {
    if (g_first != input) return;
    g_first = nullptr;
    post(false);
}

bool Keyboard::endEditing() {
    if (!g_first) return false;
    // The record is not cleared here; that and the hide notifications follow when the input calls
    // inputDidEnd().
    QMetaObject::invokeMethod(g_first, "resignFirstResponder", Qt::DirectConnection);
    return true;
}

void Keyboard::reset() {
    g_first = nullptr;
    g_keyboardVisible = false;
}

} // namespace kit
