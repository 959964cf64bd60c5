/*
 * Builds a full-size dimmed view with a sheet at the bottom that shows the payment and three
 * buttons, and reports the button pressed to a handler. present() creates it on the host widget
 * and lists it for showing(). A press goes through choose(), which takes the handler out, closes
 * the view and only then calls the handler; close() on its own ends the cashier without calling
 * it.
 */
#include "PaymentCashier.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/OverlayHost.h"

#include <QPointer>

#include <algorithm>

namespace kit {

namespace {
// Entries turn null when their view is destroyed, so readers must test each one. They stand in the
// order of presenting, which gives showing() its front-most last.
QList<QPointer<PaymentCashier>>& cashiers() {
    static QList<QPointer<PaymentCashier>> list;
    return list;
}

Button* choiceButton(View* parent, const QString& title, const QRectF& frame, const QColor& colour) {
    auto* button = new Button(frame, parent);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(colour);
    button->setCornerRadius(4);
    return button;
}
} // namespace

PaymentCashier* PaymentCashier::present(const QString& provider, const QString& subject, QWidget* over, Handler handler) {
    QWidget* host = OverlayHost::hostFor(over);
    // The host is the Qt parent and the cashier deletes itself after closing, so callers should
    // not delete the returned pointer or rely on it after a choice.
    auto* cashier = new PaymentCashier(host, provider, subject, std::move(handler));
    cashier->show();
    cashier->raise();
    cashiers() << cashier;
    return cashier;
}

QList<PaymentCashier*> PaymentCashier::showing() {
    QList<PaymentCashier*> out;
    for (const auto& c : cashiers())
        if (c && !c->m_closed) out << c.data();
    return out;
}

PaymentCashier::PaymentCashier(QWidget* host, const QString& provider, const QString& subject, Handler handler)
    : View(host), m_handler(std::move(handler)) {
    const QSizeF size = host ? QSizeF(host->width(), host->height()) : QSizeF(320, 568);
    setFrame(QRectF(QPointF(0, 0), size));
    setBackgroundColor(QColor(0, 0, 0, 110));

    const double sheetHeight = 230;
    auto* sheet = new View(QRectF(0, size.height() - sheetHeight, size.width(), sheetHeight), this);
    sheet->setBackgroundColor(QColor(250, 250, 250));

    auto* title = new Label(QRectF(0, 12, size.width(), 22), sheet);
    title->setText(provider);
    title->setTextAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setPixelSize(17);
    bold.setBold(true);
    title->setFont(bold);

    // What is paid, whole: the amount and the order or trade number, which
    // breaks onto the next line (anywhere, if it must) rather than being cut.
    const double w = size.width() - 30;
    auto* detail = new Label(QRectF(15, 40, w, 20), sheet);
    detail->setObjectName(QStringLiteral("cashierDetail"));
    detail->setText(subject);
    detail->setNumberOfLines(0);
    detail->setLineBreakMode(LineBreakMode::WordWrap);
    detail->setTextAlignment(Qt::AlignCenter);
    detail->setTextColor(QColor(102, 102, 102));
    // Measured after the text and wrapping are set. The cap keeps the buttons on the sheet: at 66
    // the first row starts at 114 and the second ends at 202, within the 230 of the sheet.
    const double detailHeight = std::clamp(detail->sizeThatFits(QSizeF(w, 1000)).height(), 20.0, 66.0);
    detail->setFrame(QRectF(15, 40, w, detailHeight));

    const double top = 40 + detailHeight + 8;
    choiceButton(sheet, QStringLiteral("确认支付"), QRectF(15, top, w, 40), QColor(24, 144, 255))
        ->addAction(ControlEvent::TouchUpInside, std::function<void()>([this] { choose(Choice::Pay); }));
    choiceButton(sheet, QStringLiteral("支付失败"), QRectF(15, top + 48, (w - 10) / 2, 40), QColor(230, 120, 60))
        ->addAction(ControlEvent::TouchUpInside, std::function<void()>([this] { choose(Choice::Fail); }));
    // The lower buttons share the row with a gap of 10: on a width of 320, w is 290, each is 140
    // wide and this one starts at 165.
    choiceButton(sheet, QStringLiteral("取消"), QRectF(15 + (w + 10) / 2, top + 48, (w - 10) / 2, 40), QColor(150, 150, 150))
        ->addAction(ControlEvent::TouchUpInside, std::function<void()>([this] { choose(Choice::Cancel); }));
}

void PaymentCashier::choose(Choice choice) {
    // Taken out before anything else runs, so a second press finds no handler. It is called last
    // and from a local, so it may present another cashier.
    Handler handler = std::move(m_handler);
    m_handler = nullptr;
    close();
    if (handler) handler(choice);
}

void PaymentCashier::close() {
    // The object lives on until the event loop deletes it; the flag keeps it out of showing()
    // meanwhile. Deleting it directly would destroy the button whose action is still running.
    m_closed = true;
    m_lifetime.renew();
    hide();
    deleteLater();
}

} // namespace kit
