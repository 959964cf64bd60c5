#pragma once
// A text field that carries the object it edits, so the end-of-editing
// handler knows which entry received the text.

#include "kit/foundation/Value.h"
#include "kit/ui/TextField.h"

namespace ui {

class UITextFieldEx : public kit::TextField {
    Q_OBJECT
public:
    using kit::TextField::TextField;

    kit::ObjectPtr reference;
};

} // namespace ui
