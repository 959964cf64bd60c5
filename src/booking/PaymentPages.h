#pragma once
// What the payment and order screens share: fee texts, the bottom bar and
// its buttons, the 15-minute notice, the way to an order list, and reading
// the order records out of page parameters.

#include "OrderResult.h"
#include "OrderSuccessInfo.h"

#include <QRectF>
#include <QString>
#include <QVariant>

namespace kit {
class Button;
class Label;
class View;
} // namespace kit

namespace booking {

// "¥15.0"; a fee of nothing or 0 reads "¥0.0".
QString rowFeeText(const QVariant& fen);
// "¥15.0 元"; a fee of nothing or 0 reads "¥0.0 元".
QString payFeeText(const QVariant& fen);

kit::View* makeBottomBar(const QRectF& frame, QWidget* parent);
// The wide button on "bigbtn_nomol.png" / "bigbtn_press.png", white title.
kit::Button* makeWideButton(const QString& title, const QRectF& frame, QWidget* parent);
// The golden pay button "立即支付" on "btn_pay.png" / "btn_pay_press.png".
kit::Button* makePayButton(const QRectF& frame, QWidget* parent);
// "请在15分钟内完成支付,否则订单将被取消."
kit::Label* makePayTips(const QRectF& frame, QWidget* parent);

// The order list of an order type (2: same-day "S30015", else "S30001"),
// reloaded.
QString orderListPage(quint32 orderType);
void openOrderList(const QString& pageId);
// Opens `pageId` from whatever screen is on top now: the next step of a way
// home a screen asked for, which no longer is on top itself.
void leadOn(const QString& pageId, const QVariantMap& params = {});

OrderResultPtr orderResultIn(const QVariantMap& params, const QString& key);
OrderSuccessInfoPtr orderSuccessIn(const QVariantMap& params, const QString& key);

// A row label and value of the order screens.
struct OrderRow {
    QString label;
    QString value;
};

// An order field's text in a row, and whether the field has anything to show.
QString orderFieldText(const QVariant& v);
bool orderFieldFilled(const QVariant& v);
// The fee row "挂号费用:"; a fee of 0 is no fee (and is cleared in `order`).
OrderRow orderFeeRow(OrderResult& order);

// The rows of an order screen, in the order they are added: `add` always,
// `addFilled` only when the field has anything to show.
struct OrderRows {
    QList<OrderRow> rows;
    void add(const char* label, const QVariant& value) { rows << OrderRow{QString::fromUtf8(label), orderFieldText(value)}; }
    void addFilled(const char* label, const QVariant& value) {
        if (orderFieldFilled(value)) add(label, value);
    }
};

} // namespace booking
