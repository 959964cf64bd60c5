#include "NewsViewController.h"

#include "Article.h"
#include "ArticleListTask.h"
#include "NewsCell.h"
#include "NewsPages.h"

#include "net/List.h"
#include "ui/LoadingViewCell.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/View.h"

namespace home {

NewsViewController::NewsViewController() = default;

NewsViewController::~NewsViewController() = default;

ArticleListTask& NewsViewController::task() {
    if (!m_task) m_task = std::make_unique<ArticleListTask>();
    return *m_task;
}

void NewsViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    m_tableView = news::setUpCardPage(*this, this, this);
    m_tableView->registerCell(newsCellIdentifier(), [] {
        auto* cell = new NewsCell(newsCellIdentifier());
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::Gray);
        return cell;
    });
    m_tableView->registerCell(loadingIdentifier(), [] {
        auto* cell = new ui::LoadingViewCell(kit::TableViewCell::Style::Default, loadingIdentifier());
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::None);
        return cell;
    });
}

void NewsViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Only a fresh opening loads; coming back from an article keeps the list.
    if (isPush()) requestFirstPage();
}

void NewsViewController::resetForNewVisit() {
    // The articles stay on purpose until the new visit's first page replaces
    // them (the list is the same for everyone); a next page asked for in the
    // last visit will not come, so a new one may be asked for.
    m_nextPageInFlight = false;
}

bool NewsViewController::hasMore() {
    if (m_list) m_hasMore = qint64(m_list->pageSize) * m_list->pageNo < m_list->recordCount;
    return m_hasMore;
}

int NewsViewController::articleCount() const { return m_list ? int(m_list->items.toList().size()) : 0; }

void NewsViewController::requestFirstPage() {
    ui::MixProgressHUD::show(QString());
    // The reply, and the message it may show a moment later, belong to this
    // visit: after the list is left they do nothing.
    task().startTaskWithParams(
        {{QStringLiteral("pageNo"), QStringLiteral("1")}, {QStringLiteral("pageSize"), QStringLiteral("20")}},
        visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            if (const auto page = kit::unwrap<net::List>(data)) {
                takePage(page);
            } else if (const QString message = news::failureMessage(result); !message.isEmpty()) {
                kit::after(0.3, visit().guard([message] { ui::MixProgressHUD::showError(message); }));
            }
        }));
}

void NewsViewController::requestNextPage() {
    if (!m_list || m_nextPageInFlight) return;
    m_nextPageInFlight = true;
    task().startTaskWithParams(
        {{QStringLiteral("pageNo"), m_list->pageNo + 1}, {QStringLiteral("pageSize"), m_list->pageSize}},
        visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
            m_nextPageInFlight = false;
            if (const auto page = kit::unwrap<net::List>(data)) {
                takePage(page);
            } else if (const QString message = news::failureMessage(result); !message.isEmpty()) {
                ui::MixProgressHUD::showError(message);
            }
        }));
}

void NewsViewController::takePage(const std::shared_ptr<net::List>& page) {
    if (page->pageNo == 1) {
        m_list = page;
        if (m_tableView) {
            m_tableView->reloadData();
            m_tableView->scrollToTop(true);
        }
        return;
    }
    // Only the page after the last one held is added: a repeated or stray
    // page would show its articles twice.
    if (!m_list || page->pageNo != m_list->pageNo + 1) return;
    m_list->appendList(*page);
    if (m_tableView) m_tableView->reloadData();
}

int NewsViewController::numberOfSections(kit::TableView*) { return articleCount() + (hasMore() ? 1 : 0); }

int NewsViewController::numberOfRows(kit::TableView*, int) { return 1; }

kit::TableViewCell* NewsViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (ip.section >= articleCount()) {
        auto* cell = static_cast<ui::LoadingViewCell*>(table->dequeueReusableCell(loadingIdentifier()));
        cell->startAnimating();
        requestNextPage();
        return cell;
    }
    auto* cell = static_cast<NewsCell*>(table->dequeueReusableCell(newsCellIdentifier()));
    const auto article = kit::unwrap<Article>(m_list->items.toList().value(ip.section));
    cell->setTitle(article ? article->title : QString());
    cell->setContent(article ? article->content : QString());
    return cell;
}

QWidget* NewsViewController::viewForHeader(kit::TableView*, int) { return news::makeCardSpacer(); }

void NewsViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    if (ip.section >= articleCount()) return;
    const QVariant article = m_list->items.toList().value(ip.section);
    gotoPage(QStringLiteral("S10035"), {{QStringLiteral("article"), article}});
}

} // namespace home
