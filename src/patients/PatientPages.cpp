/*
 * Builds the controls the patient pages have in common and answers their recurring questions about
 * input and replies. The builders return raw pointers: those given a parent widget belong to it,
 * while the bar button has none and must be handed on by its caller. The checks report bad input
 * through false, null or an empty optional, so callers test the return value before sending
 * anything. Nothing is remembered between calls; what must last is held by the controls and their
 * callbacks.
 */
#include "PatientPages.h"

#include "ui/TextFieldExtend.h"
#include "ui/Theme.h"
#include "util/ImageUtils.h"
#include "util/StringUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace patients {

kit::Button* makeBarButton(const QString& title) {
    auto* button = new kit::Button(QRectF(0, 0, 44, 30));
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(ui::theme::bodyFont());
    return button;
}

kit::Button* makeBigButton(const QRectF& frame, const QString& title, QWidget* parent) {
    auto* button = new kit::Button(frame, parent);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(ui::theme::titleFont());
    button->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_nomol.png")));
    button->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_press.png")),
                               kit::ControlState::Highlighted);
    return button;
}

kit::TextField* makeFormField(const QRectF& frame, const QString& placeholder, QWidget* parent) {
    auto* field = new kit::TextField(frame, parent);
    field->setPlaceholder(placeholder);
    field->setFont(ui::theme::smallFont());
    ui::TextFieldExtend::setBackgroundViewWithBorderColor(field, ui::theme::lightGrey(), 10, 10);
    return field;
}

// The callbacks hold plain pointers to the field, bar and page, so the field should belong to the
// same page and not outlive it.
void addKeyboardDoneBar(kit::TextField* field, kit::View* page) {
    constexpr double kBarHeight = 44;
    auto* bar = new kit::View(QRectF(0, 0, page->frame().width(), kBarHeight), page);
    bar->setObjectName(QStringLiteral("keyboardDoneBar"));
    bar->setBackgroundColor(ui::theme::panelGrey());
    auto* line = new kit::View(QRectF(0, 0, bar->frame().width(), 0.5), bar);
    line->setBackgroundColor(ui::theme::lightGrey());
    auto* done = new kit::Button(QRectF(bar->frame().width() - 60, 0, 60, kBarHeight), bar);
    done->setTitle(QStringLiteral("完成"));
    done->setTitleColor(ui::theme::accent());
    done->setTitleFont(ui::theme::bodyFont());
    // The button only gives up focus. Hiding is left to the EditingDidEnd action, so the bar also
    // goes when editing ends in another way.
    done->addAction(kit::ControlEvent::TouchUpInside, [field] { field->resignFirstResponder(); });
    bar->hide();
    // The position is worked out at each start of editing, as the page or keyboard height may have
    // changed. A page 568 high with a keyboard of 216 puts the bar at 568 - 216 - 44 = 308.
    // Raising it keeps it above siblings added later.
    field->addAction(kit::ControlEvent::EditingDidBegin, [bar, page] {
        bar->setFrame(QRectF(0, page->frame().height() - kit::Keyboard::height() - kBarHeight, page->frame().width(),
                             kBarHeight));
        bar->show();
        bar->raise();
    });
    field->addAction(kit::ControlEvent::EditingDidEnd, [bar] { bar->hide(); });
}

void endEditingOnTapOutside(kit::ViewController* screen) {
    auto* tap = new kit::TapGestureRecognizer(
        screen->lifetime().guard([screen](kit::GestureRecognizer&) { screen->endEditing(); }));
    // Touches are not cancelled, so the tap that closes the keyboard can still work a button under
    // the finger.
    tap->setCancelsTouchesInView(false);
    tap->attachTo(screen->view());
}

// The number is validated first because the birthday is cut out of it. A date that does not exist,
// such as 19990231, parses to an invalid QDate and is refused; a birth date of today is accepted.
bool isAcceptableIdCard(const QString& card) {
    if (!util::StringUtils::isValidateIDCard(card)) return false;
    const QDate birth = QDate::fromString(util::StringUtils::getBirthdayFromId(card), QStringLiteral("yyyyMMdd"));
    return birth.isValid() && birth <= kit::currentDateTime().date();
}

session::ContactPtr contactParam(const QVariantMap& params, const QString& key) {
    return kit::unwrap<session::Contact>(params.value(key));
}

std::optional<qint64> patientNumber(const QVariant& id) {
    if (kit::isNumber(id)) {
        bool ok = false;
        const qint64 whole = id.toLongLong(&ok);
        // Converting back shows whether a fraction was lost: 3.0 gives 3 and passes, 3.5 does not
        // compare equal and gives nothing. For large integer ids both sides round alike, so they
        // still pass.
        if (ok && double(whole) == id.toDouble()) return whole;
        return std::nullopt;
    }
    if (!kit::isText(id)) return std::nullopt;
    // The pattern is stricter than toLongLong, which would also take a leading plus or surrounding
    // spaces: "+5" and " 7" stop here.
    static const QRegularExpression form(QStringLiteral("^-?\\d+$"));
    const QString text = id.toString();
    if (!form.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits alone do not guarantee a fit: "9223372036854775808" is one past the largest qint64
    // and gives nothing.
    if (!ok) return std::nullopt;
    return value;
}

void showSexChooser(kit::View* over, std::function<void(const QString& sex)> chosen) {
    const QStringList options = {QStringLiteral("男"), QStringLiteral("女")};
    auto* sheet = new kit::ActionSheet(QStringLiteral("选择性别"), options, QStringLiteral("取消"));
    sheet->setCancelButtonColor(ui::theme::accent());
    // The options are copied into the callback because it runs after this function has returned.
    // Index 0 yields "男" and 1 yields "女"; an index outside the list is ignored.
    sheet->onClicked = over->lifetime().guard([options, chosen = std::move(chosen)](kit::ActionSheet*, int index) {
        if (index >= 0 && index < options.size() && chosen) chosen(options[index]);
    });
    sheet->show(over);
}

bool isCancelled(const net::ResultPtr& result) { return result && result->codeValue() == -9999; }

// A null result counts as failure, so callers need no null check of their own.
bool codeAndFlagZero(const net::ResultPtr& result) {
    return result && result->codeValue() == 0 && result->flagValue() == 0;
}

QString messageOr(const net::ResultPtr& result, const QString& fallback) {
    if (result && !result->message().isEmpty()) return result->message();
    return fallback;
}

} // namespace patients
