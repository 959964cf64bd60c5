/*
 * Builds the controls the account forms have in common and turns replies into messages. The make
 * functions create a control, place it in the given parent and return it for the screen to keep.
 * On the reply side, failureText() decides the wording, and both show functions rely on it, so a
 * cancelled request stays silent in each; they differ in when the toast appears and whether
 * leaving the page suppresses it.
 */
#include "AccountForm.h"

#include "app/PMViewController.h"
#include "ui/MixProgressHUD.h"
#include "ui/VTTimerActionView.h"
#include "ui/TextFieldExtend.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "ui/Theme.h"

namespace account {

void setUpFormScreen(app::PMViewController* screen, const QString& title) {
    screen->setTitle(title);
    screen->setDefaultBackBtn();
    screen->view()->setBackgroundColor(ui::theme::formBackground());
    endEditingOnBackgroundTouch(screen);
}

kit::Label* makeTip(QWidget* parent, const QRectF& frame) {
    auto* label = new kit::Label(frame);
    // A kit view takes the control through its own subview call; any other widget becomes its
    // plain Qt parent. The other make functions choose in the same way.
    if (auto* host = qobject_cast<kit::View*>(parent)) host->addSubview(label);
    else label->setParent(parent);
    label->setFont(ui::theme::smallFont());
    label->setTextColor(ui::theme::hintText());
    return label;
}

ui::VTTimerActionView* makeResendCountdown(QWidget* parent, const QRectF& frame) {
    auto* countdown = new ui::VTTimerActionView(frame);
    if (auto* host = qobject_cast<kit::View*>(parent)) host->addSubview(countdown);
    else countdown->setParent(parent);
    countdown->setTimerCount(60);
    return countdown;
}

kit::TextField* makeField(QWidget* parent, const QRectF& frame, const QString& placeholder, bool secure,
                          kit::KeyboardType keyboard) {
    auto* field = new kit::TextField(frame);
    if (auto* host = qobject_cast<kit::View*>(parent)) host->addSubview(field);
    else field->setParent(parent);
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    field->setKeyboardType(keyboard);
    field->setClearButtonMode(kit::ViewMode::WhileEditing);
    field->setFont(ui::theme::bodyFont());
    ui::TextFieldExtend::setBackgroundViewWithBorderColor(field, ui::theme::fieldPanelBorder(), 10, 5);
    return field;
}

kit::Button* makeBigButton(QWidget* parent, const QRectF& frame, const QString& title, std::function<void()> action) {
    auto* button = new kit::Button(frame);
    if (auto* host = qobject_cast<kit::View*>(parent)) host->addSubview(button);
    else button->setParent(parent);
    button->setTitle(title);
    button->setTitleFont(ui::theme::mainButtonFont());
    button->setTitleColor(Qt::white);
    button->setBackgroundImage(kit::Image::stretchableNamed(QStringLiteral("bigbtn_nomol.png")));
    // Replaces the picture set above only while the button is held down.
    button->setBackgroundImage(kit::Image::stretchableNamed(QStringLiteral("bigbtn_press.png")),
                               kit::ControlState::Highlighted);
    button->addAction(kit::ControlEvent::TouchUpInside, std::move(action));
    return button;
}

kit::Label* makeHint(QWidget* parent, const QRectF& frame, const QString& text) {
    auto* label = new kit::Label(frame);
    if (auto* host = qobject_cast<kit::View*>(parent)) host->addSubview(label);
    else label->setParent(parent);
    label->setFont(ui::theme::detailFont());
    label->setTextColor(ui::theme::hintText());
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}

void endEditingOnBackgroundTouch(kit::ViewController* screen) {
    auto* tap = new kit::TapGestureRecognizer(
        screen->lifetime().guard([screen](kit::GestureRecognizer&) { screen->endEditing(); }));
    // Lets the touch reach the views as well, so a tap on a button both ends editing and presses
    // the button.
    tap->setCancelsTouchesInView(false);
    tap->attachTo(screen->view());
}

// A null result, meaning no reply at all, counts as a failure. Both values must be 0: code 0 with
// flag 1 is not a success.
bool succeeded(const net::ResultPtr& result) {
    return result && result->codeValue() == 0 && result->flagValue() == 0;
}

bool cancelled(const net::ResultPtr& result) { return result && result->codeValue() == -9999; }

// The cancelled check comes first, so a cancelled request shows nothing even if it carries a
// message. A null result gets the fallback. With an empty fallback, as the password change passes,
// a reply without a message shows nothing.
QString failureText(const net::ResultPtr& result, const QString& fallback) {
    if (cancelled(result)) return {};
    if (result && !result->message().isEmpty()) return result->message();
    return fallback;
}

void showFailure(const net::ResultPtr& result, const QString& fallback, double delay) {
    const QString text = failureText(result, fallback);
    if (text.isEmpty()) return;
    if (delay > 0) ui::MixProgressHUD::showError(text, delay);
    else ui::MixProgressHUD::showError(text);
}

void showFailureLater(const app::PMViewController& screen, const net::ResultPtr& result, const QString& fallback,
                      double delay) {
    const QString text = failureText(result, fallback);
    if (text.isEmpty()) return;
    // Holds its own copy of the text, since the reply may be gone when the delay ends.
    auto show = [text] { ui::MixProgressHUD::showError(text); };
    // A reply that ended the session (not signed in, signed in elsewhere)
    // takes the person to the sign-in page: its message says why, there.
    const int code = result ? result->codeValue() : 0;
    // For these two codes the toast must outlive the visit, so it runs unguarded; for other codes,
    // leaving the page drops it.
    if (code == -2 || code == -6) kit::after(delay, show);
    else kit::after(delay, screen.visit().guard(show));
}

// "13800001234" becomes "138****1234": the first three characters, the mask, then everything from
// the eighth on. Below 11 characters nothing is masked.
QString maskedMobile(const QString& mobile, const QString& mask) {
    if (mobile.size() < 11) return mobile;
    return mobile.left(3) + mask + mobile.mid(7);
}

} // namespace account
