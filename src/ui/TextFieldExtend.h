#pragma once
// Text-field helpers of the form screens: a bordered white box laid under a
// field, and return-key chaining from one field to the next.

#include <QColor>

namespace kit {
class TextField;
}

namespace ui {

class TextFieldExtend {
public:
    // Puts a white box with a 1-point border in `color` (corner radius 3) at
    // the field's frame, directly below the field in its superview, then
    // narrows the field by the insets. Call once, after the field has its
    // frame and superview.
    static void setBackgroundViewWithBorderColor(kit::TextField* field, const QColor& color,
                                                 float leftSpace, float rightSpace);
    // The return key ("next") moves the focus to `next` (not retained).
    static void setLogicNextField(kit::TextField* field, kit::TextField* next);
    // The return key ("done") ends editing.
    static void setLogicEndField(kit::TextField* field);
    // Focus to the next field; without one, editing ends.
    static void textFieldLogicNext(kit::TextField* field);
    static void textFieldLogicDone(kit::TextField* field);

    static kit::TextField* nextField(const kit::TextField* field);
    static void setNextField(kit::TextField* field, kit::TextField* next);
};

} // namespace ui
