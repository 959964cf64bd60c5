#pragma once
// The on-screen keyboard a phone would show. There is none on the desktop;
// text inputs report when editing begins and ends, and this posts the
// "will show" / "will hide" notices screens move their content for, with the
// keyboard height in userInfo "height" (setting "keyboard_height", 216 by
// default). Tests can post both themselves.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace kit {

class Keyboard {
public:
    static QString willShowNotification();   // "KeyboardWillShowNotification"
    static QString willHideNotification();   // "KeyboardWillHideNotification"
    static QString didShowNotification();
    static QString didHideNotification();

    static double height();
    static bool isVisible();
    // The text input being edited, if any.
    static QWidget* firstResponder();

    // Posts the notices as if the keyboard came up or went away.
    static void simulateWillShow();
    static void simulateWillHide();

    // Called by text inputs. Beginning on a new input ends the old one.
    static void inputDidBegin(QWidget* input);
    static void inputDidEnd(QWidget* input);
    // Ends whatever input is being edited (the "done" of the keyboard).
    static bool endEditing();
    // Forgets the state (tests).
    static void reset();
};

} // namespace kit
