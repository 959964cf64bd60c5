#pragma once
// What the account screens share: their colours, the bordered input field,
// the big button, the ending of editing by a touch on the background, the
// failure text of a reply and the masked mobile number of the code tips.

#include "net/Result.h"

#include <QRectF>
#include <QString>
#include <functional>

class QWidget;

namespace app {
class PMViewController;
}
namespace ui {
class VTTimerActionView;
}
namespace kit {
class Button;
class Label;
class TextField;
class ViewController;
enum class KeyboardType;
}

namespace account {

// The frame every account form shares: its title, the back button, the
// page colour, and a touch on the background ending editing.
void setUpFormScreen(app::PMViewController* screen, const QString& title);
// A field on a bordered white panel (clear button while editing).
kit::TextField* makeField(QWidget* parent, const QRectF& frame, const QString& placeholder, bool secure,
                          kit::KeyboardType keyboard);
// A button with the stretchable "bigbtn" pictures, running `action` on a tap.
kit::Button* makeBigButton(QWidget* parent, const QRectF& frame, const QString& title, std::function<void()> action);
// A grey multi-line hint.
kit::Label* makeHint(QWidget* parent, const QRectF& frame, const QString& text);
// The one-line grey tip above a code field.
kit::Label* makeTip(QWidget* parent, const QRectF& frame);
// The 60-second resend countdown under a code form.
ui::VTTimerActionView* makeResendCountdown(QWidget* parent, const QRectF& frame);
// A touch on the screen's background ends editing.
void endEditingOnBackgroundTouch(kit::ViewController* screen);

// Code 0 and flag 0 on an envelope the back-end sent.
bool succeeded(const net::ResultPtr& result);
bool cancelled(const net::ResultPtr& result);
// What a failed reply shows: its message, else `fallback`; empty for a
// cancelled request.
QString failureText(const net::ResultPtr& result, const QString& fallback);
// The failure text as an error toast after `delay` seconds (none when empty).
void showFailure(const net::ResultPtr& result, const QString& fallback, double delay = 0);
// The same within `screen`'s visit: left meanwhile, the screen shows
// nothing over the next one.
void showFailureLater(const app::PMViewController& screen, const net::ResultPtr& result, const QString& fallback,
                      double delay);

// The number with characters 4 to 7 replaced by `mask`; a number too short
// for that is shown as it is.
QString maskedMobile(const QString& mobile, const QString& mask = QStringLiteral("****"));

} // namespace account
