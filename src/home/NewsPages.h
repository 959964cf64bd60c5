#pragma once
// What the health-news list, the article page and the two web pages share:
// their title and colours, the card table, the reply's failure text and the
// reading of a page address.

#include "net/Result.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QVariant>

class QWidget;

namespace app {
class PMViewController;
}
namespace kit {
class TableView;
class TableViewDataSource;
class TableViewDelegate;
}

namespace home {

namespace news {

QString title();                                     // "健康资讯"
QColor pageColor();                                  // RGB(235,237,240)

// Titles the screen "健康资讯" in the page colour and lays a plain table 10
// points in from the sides, from 74 points down to the bottom: no
// separators, no vertical indicator, the page colour behind the rows.
kit::TableView* setUpCardPage(app::PMViewController& screen, kit::TableViewDataSource* source,
                              kit::TableViewDelegate* delegate);
// The 10-point header in the page colour that spaces the cards apart.
QWidget* makeCardSpacer();

// What a failed reply shows: its message, else "请求失败"; nothing for a
// cancelled request (code -9999).
QString failureMessage(const net::ResultPtr& result);

// The "url" of a reply dictionary when it is an http or https address with
// a host; an empty URL for anything else.
QUrl webAddress(const QVariant& reply);

} // namespace news

} // namespace home
