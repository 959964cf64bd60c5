/*
 * Supplies the payment and order screens with fee texts, styled controls, page changes and typed
 * access to page parameters. Fee texts build on one another: payFeeText and orderFeeRow both go
 * through rowFeeText, so the handling of an empty price lives in one place. Page changes do the
 * same, with openOrderList going through leadOn.
 */
#include "PaymentPages.h"

#include "app/PageManager.h"
#include "ui/Theme.h"
#include "util/ImageUtils.h"
#include "util/StrUtils.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace booking {

QString rowFeeText(const QVariant& fen) {
    const QString price = util::StrUtils::priceParse(fen);
    // An empty price would leave a bare "¥", so it gets a fixed text. A fee of 1500 fen reads
    // "¥15.0".
    return price.isEmpty() ? QStringLiteral("¥0.0") : QStringLiteral("¥") + price;
}

QString payFeeText(const QVariant& fen) { return rowFeeText(fen) + QStringLiteral(" 元"); }

// Order fields keep their JSON type, so a number and a string both have to become text here.
QString orderFieldText(const QVariant& v) { return kit::stringValue(v); }

bool orderFieldFilled(const QVariant& v) { return !util::StrUtils::isEmpty(v); }

OrderRow orderFeeRow(OrderResult& order) {
    // Changes the caller's order, not just the row: after this call a zero fee is an invalid
    // QVariant for later readers too.
    if (kit::longLongValue(order.clinicFee) == 0) order.clinicFee = QVariant();
    return {QStringLiteral("挂号费用:"), rowFeeText(order.clinicFee)};
}

kit::View* makeBottomBar(const QRectF& frame, QWidget* parent) {
    auto* bar = new kit::View(frame, parent);
    bar->setBorderWidth(1);
    bar->setBorderColor(kit::rgb(214, 215, 216, 0.8));
    bar->setBackgroundColor(kit::rgb(249, 249, 249));
    bar->setClipsToBounds(true);
    return bar;
}

kit::Button* makeWideButton(const QString& title, const QRectF& frame, QWidget* parent) {
    auto* button = new kit::Button(frame, parent);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(kit::systemFont(17));
    // A stretchable image lets one picture serve whatever frame the caller passes.
    button->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_nomol.png")));
    button->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_press.png")),
                               kit::ControlState::Highlighted);
    return button;
}

kit::Button* makePayButton(const QRectF& frame, QWidget* parent) {
    auto* button = new kit::Button(frame, parent);
    button->setTitle(QStringLiteral("立即支付"));
    button->setTitleColor(kit::rgb(113, 87, 24));
    button->setTitleFont(kit::systemFont(17));
    button->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("btn_pay.png")));
    button->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("btn_pay_press.png")),
                               kit::ControlState::Highlighted);
    return button;
}

kit::Label* makePayTips(const QRectF& frame, QWidget* parent) {
    auto* tips = new kit::Label(frame, parent);
    tips->setText(QStringLiteral("请在15分钟内完成支付,否则订单将被取消."));
    tips->setTextAlignment(Qt::AlignCenter);
    tips->setFont(kit::systemFont(14));
    tips->setTextColor(ui::theme::lightGrey());
    // The same grey as makeBottomBar's background, so the two should change together.
    tips->setBackgroundColor(kit::rgb(249, 249, 249));
    return tips;
}

QString orderListPage(quint32 orderType) { return orderType == 2 ? QStringLiteral("S30015") : QStringLiteral("S30001"); }

void leadOn(const QString& pageId, const QVariantMap& params) {
    // Has to be a named variable: it must last until gotoPage returns, and a temporary would be
    // gone before the call.
    const app::ScreenVisit::Acting onTop(nullptr);
    app::PageManager::shareInstance()->gotoPage(pageId, params);
}

// Without "needReload" the list screen would not load its first page on being shown, and a newly
// paid order could be missing.
void openOrderList(const QString& pageId) { leadOn(pageId, {{QStringLiteral("needReload"), true}}); }

// A missing key hands unwrap an invalid QVariant. Callers test the pointer before using it.
OrderResultPtr orderResultIn(const QVariantMap& params, const QString& key) {
    return kit::unwrap<OrderResult>(params.value(key));
}

OrderSuccessInfoPtr orderSuccessIn(const QVariantMap& params, const QString& key) {
    return kit::unwrap<OrderSuccessInfo>(params.value(key));
}

} // namespace booking
