/*
 * The screen is its own table's data source and delegate, and what the table shows hangs on one
 * piece of state, m_curArticle. While it is null the table has no rows; once it is set there is a
 * single row for cellForRow to fill. The public getters only hand out what is held and start no
 * loading.
 */
#pragma once
// One article (S10035, parameter "article"): loads it by its id each time
// the page appears and shows its title and whole text in one card.

#include "app/PMViewController.h"

#include "kit/ui/TableView.h"

#include <QFont>
#include <QPointer>
#include <memory>

namespace home {

class Article;
class NewsDetailTask;

class NewsDetailViewController : public app::PMViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("cellIdentifier"); }

    NewsDetailViewController();
    // Declared here and defined elsewhere because NewsDetailTask is only forward-declared, and
    // unique_ptr needs the whole type to delete it.
    ~NewsDetailViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::TableView* tableView() const { return m_tableView; }
    std::shared_ptr<Article> curArticle() const { return m_curArticle; }
    QFont textFont() const { return m_textFont; }

    // The count follows m_curArticle, so the table needs a reload after that changes.
    int numberOfRows(kit::TableView*, int) override { return m_curArticle ? 1 : 0; }
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath&) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override { table->deselectRow(ip, true); }

protected:
    void resetForNewVisit() override;

private:
    void loadArticle(const QString& articleId);

    QPointer<kit::TableView> m_tableView;
    std::unique_ptr<NewsDetailTask> m_task;
    std::shared_ptr<Article> m_curArticle;
    QFont m_textFont;
};

} // namespace home
