/*
 * Holds the look and the reply handling that the news screens have in common, as free functions
 * without state. The first functions build views in the shared page colour; the last two turn a
 * reply into a text to show or an address to load, and an empty result from either means there is
 * nothing to show or load.
 */
#include "NewsPages.h"

#include "app/PMViewController.h"
#include "ui/Theme.h"

#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

namespace home {

namespace news {

QString title() { return QStringLiteral("健康资讯"); }

QColor pageColor() { return ui::theme::cardPageBackground(); }

kit::TableView* setUpCardPage(app::PMViewController& screen, kit::TableViewDataSource* source,
                              kit::TableViewDelegate* delegate) {
    screen.setTitle(title());
    kit::View* view = screen.view();
    view->setBackgroundColor(pageColor());
    const QSizeF size = view->frame().size();
    // With a top of 74, a view of 375 by 667 gives a table 355 wide and 593 high.
    constexpr double top = ui::theme::kTopBarHeight + 10;
    auto* table = new kit::TableView(QRectF(10, top, size.width() - 20, size.height() - top),
                                     kit::TableView::Style::Plain, view);
    table->setDataSource(source);
    table->setDelegate(delegate);
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    auto* background = new kit::View();
    background->setBackgroundColor(pageColor());
    table->setBackgroundView(background);
    return table;
}

QWidget* makeCardSpacer() {
    auto* spacer = new kit::View(QRectF(0, 0, 0, 10));
    spacer->setBackgroundColor(pageColor());
    return spacer;
}

QString failureMessage(const net::ResultPtr& result) {
    if (result && !result->message().isEmpty()) return result->message();
    // Reached only when the result brings no message of its own.
    if (net::Result::codeOf(result) == -9999) return {};
    return QStringLiteral("请求失败");
}

QUrl webAddress(const QVariant& reply) {
    if (!kit::isMap(reply)) return {};
    const QUrl url(kit::stringValue(reply.toMap().value(QStringLiteral("url"))), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

} // namespace news

} // namespace home
