#pragma once
// What the patient pages share: the bar and wide buttons,
// the bordered form field, the patient handed under "contact", the reading
// of a patient id as a number, and the texts of failed replies.

#include "net/Result.h"
#include "session/Contact.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace kit {
class Button;
class TextField;
class View;
class ViewController;
}

namespace patients {

// A bar button titled in white.
kit::Button* makeBarButton(const QString& title);
// The wide button on "bigbtn_nomol.png", pressed "bigbtn_press.png"; a bold
// 17-point white title.
kit::Button* makeBigButton(const QRectF& frame, const QString& title, QWidget* parent);
// A 14-point field on a white box with a grey border, text 10 points in.
kit::TextField* makeFormField(const QRectF& frame, const QString& placeholder, QWidget* parent);

// While `field` is edited, a bar above the keyboard, at the bottom of `page`,
// holds a flexible space and a "完成" button that closes the keyboard (a
// number pad has no return key).
void addKeyboardDoneBar(kit::TextField* field, kit::View* page);
// A tap on the screen outside its fields ends editing.
void endEditingOnTapOutside(kit::ViewController* screen);

// An ID-card number the patient pages accept: the number's own checks, and
// a birth date that is not after today.
bool isAcceptableIdCard(const QString& card);

// The patient under `key` of a page's parameters; nullptr when absent.
session::ContactPtr contactParam(const QVariantMap& params, const QString& key = QStringLiteral("contact"));

// A patient id as the number some requests send: only a whole decimal
// number (digits, an optional leading minus) inside the 64-bit range, or a
// whole number value; nothing for any other id, which must not be sent.
std::optional<qint64> patientNumber(const QVariant& id);

bool isCancelled(const net::ResultPtr& result);   // code -9999
bool codeAndFlagZero(const net::ResultPtr& result);
// The envelope's message, else `fallback` (empty: nothing).
QString messageOr(const net::ResultPtr& result, const QString& fallback);

// The sheet "选择性别" with "男", "女" and "取消" (tinted in the accent
// colour); `chosen` gets "男" or "女", nothing on cancel.
void showSexChooser(kit::View* over, std::function<void(const QString& sex)> chosen);

} // namespace patients
