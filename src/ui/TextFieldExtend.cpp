/*
 * Frames text fields with a bordered box and chains them through the return key. Each chained
 * field owns one small child object that holds its next field and the id of its return-key action,
 * so nothing is kept outside the fields themselves. Setting up a link stores the target and
 * installs the action; pressing return later reads the target back and moves the focus, or ends
 * editing when there is none.
 */
#include "TextFieldExtend.h"

#include "kit/foundation/Device.h"
#include "kit/ui/TextField.h"

#include <QPointer>

namespace ui {

namespace {

const char* const kLinkName = "textFieldLogicLink";

// What a field remembers of its chain: the next field (weakly) and the
// return-key action it installed.
class LogicLink : public QObject {
public:
    // The name is what linkOf searches for, and the field as parent deletes the link along with
    // itself.
    explicit LogicLink(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(kLinkName)); }
    QPointer<kit::TextField> next;
    int returnAction = 0;
};

LogicLink* linkOf(const kit::TextField* field, bool create) {
    if (!field) return nullptr;
    // The cast is unchecked, so no other direct child of a field may carry this name.
    auto* link = static_cast<LogicLink*>(
        field->findChild<QObject*>(QLatin1String(kLinkName), Qt::FindDirectChildrenOnly));
    if (!link && create) link = new LogicLink(const_cast<kit::TextField*>(field));
    return link;
}

void setReturnAction(kit::TextField* field, void (*action)(kit::TextField*)) {
    LogicLink* link = linkOf(field, true);
    // Dropping the earlier action first keeps one per field: a field changed from next to done
    // would otherwise run both. Zero means none was installed yet.
    if (link->returnAction) field->removeAction(link->returnAction);
    QPointer<kit::TextField> self(field);
    link->returnAction = field->addAction(kit::ControlEvent::EditingDidEndOnExit, [self, action] {
        if (self) action(self);
    });
}

} // namespace

void TextFieldExtend::setBackgroundViewWithBorderColor(kit::TextField* field, const QColor& color,
                                                       float leftSpace, float rightSpace) {
    if (!field) return;
    const QRectF f = field->frame();
    auto* box = new kit::View(f);
    box->setBackgroundColor(Qt::white);
    box->setBorderWidth(1);
    box->setBorderColor(color);
    box->setCornerRadius(3);
    if (kit::View* parent = field->superview()) {
        parent->insertSubviewBelow(box, field);
        box->show();
    } else {
        delete box;
    }
    // A field at x 20, 280 wide, with insets of 10 and 10 ends up at x 30 and 260 wide; the box
    // keeps the full 280.
    QRectF inner(f.x() + leftSpace, f.y(), f.width() - leftSpace - rightSpace, f.height());
    if (kit::Device::systemVersionInt() <= 6) {
        const QFont font = field->font();
        const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
        const double height = size + 4;
        // A 16-pixel font in a field 40 high at y 100 gives height 20 at y 110. QRectF::setY moves
        // only the top edge and so alters the height, which is why the height is set after it.
        inner.setY(f.y() + (f.height() - height) / 2);
        inner.setHeight(height);
    }
    field->setFrame(inner);
}

void TextFieldExtend::setLogicNextField(kit::TextField* field, kit::TextField* next) {
    if (!field) return;
    setNextField(field, next);
    field->setReturnKeyType(kit::ReturnKeyType::Next);
    setReturnAction(field, &TextFieldExtend::textFieldLogicNext);
}

// A next field stored earlier stays in the link, but the done action does not read it.
void TextFieldExtend::setLogicEndField(kit::TextField* field) {
    if (!field) return;
    field->setReturnKeyType(kit::ReturnKeyType::Done);
    setReturnAction(field, &TextFieldExtend::textFieldLogicDone);
}

void TextFieldExtend::textFieldLogicNext(kit::TextField* field) {
    if (!field) return;
    if (kit::TextField* next = nextField(field)) next->becomeFirstResponder();
    else field->resignFirstResponder();
}

void TextFieldExtend::textFieldLogicDone(kit::TextField* field) {
    if (field) field->resignFirstResponder();
}

kit::TextField* TextFieldExtend::nextField(const kit::TextField* field) {
    LogicLink* link = linkOf(field, false);
    return link ? link->next.data() : nullptr;
}

void TextFieldExtend::setNextField(kit::TextField* field, kit::TextField* next) {
    if (LogicLink* link = linkOf(field, true)) link->next = next;
}

} // namespace ui
