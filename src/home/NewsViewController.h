#pragma once
// The health-news list (S10034): one card per article, 20 a page, and a
// loading row at the end while more pages exist that asks for the next page
// when it comes into view.

#include "app/PMViewController.h"

#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

namespace net {
class List;
}

namespace home {

class ArticleListTask;

class NewsViewController : public app::PMViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString newsCellIdentifier() { return QStringLiteral("newsCellIdentifier"); }
    static QString loadingIdentifier() { return QStringLiteral("loadingIdentifier"); }

    NewsViewController();
    ~NewsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::TableView* tableView() const { return m_tableView; }
    std::shared_ptr<net::List> articleList() const { return m_list; }
    // More pages exist: pageSize × pageNo < recordCount of the list held.
    bool hasMore();
    bool isLoadingNextPage() const { return m_nextPageInFlight; }

    int numberOfSections(kit::TableView*) override;
    int numberOfRows(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath&) override { return 103; }
    double heightForHeader(kit::TableView*, int) override { return 10; }
    QWidget* viewForHeader(kit::TableView*, int section) override;
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;

protected:
    void resetForNewVisit() override;

private:
    int articleCount() const;
    void requestFirstPage();
    void requestNextPage();
    void takePage(const std::shared_ptr<net::List>& page);
    ArticleListTask& task();

    QPointer<kit::TableView> m_tableView;
    std::unique_ptr<ArticleListTask> m_task;
    std::shared_ptr<net::List> m_list;
    bool m_hasMore = false;
    // One next-page request at a time.
    bool m_nextPageInFlight = false;
};

} // namespace home
