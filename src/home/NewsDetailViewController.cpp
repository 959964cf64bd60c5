/*
 * Shows one article in a table whose cell and row height both come from m_curArticle. The article
 * passed in as a parameter serves only for its ID: viewWillAppear requests the whole text, and the
 * reply replaces m_curArticle and reloads the table. resetForNewVisit decides whether the article
 * of the last visit may stay on show. m_textFont goes to both the cell and the height measurement,
 * which have to agree or the row would not fit the text.
 */
#include "NewsDetailViewController.h"

#include "Article.h"
#include "NewsCell.h"
#include "NewsDetailTask.h"
#include "NewsPages.h"

#include "ui/MixProgressHUD.h"

#include "kit/ui/View.h"

namespace home {

NewsDetailViewController::NewsDetailViewController() : m_textFont(kit::systemFont(15)) {}

NewsDetailViewController::~NewsDetailViewController() = default;

void NewsDetailViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    m_tableView = news::setUpCardPage(*this, this, this);
    // The factory captures a copy of the font and not the page, so it needs nothing from the page
    // when a cell is made later.
    const QFont font = m_textFont;
    m_tableView->registerCell(cellIdentifier(), [font] {
        auto* cell = new NewsCell(cellIdentifier());
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::None);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        cell->setShowBar(false);
        cell->setContentFont(font);
        cell->setContentLines(0);
        return cell;
    });
}

void NewsDetailViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Until the reply comes the article shown last stays.
    if (const auto article = kit::unwrap<Article>(parameters().value(QStringLiteral("article"))))
        loadArticle(article->ID);
}

void NewsDetailViewController::resetForNewVisit() {
    // The same article opened again keeps showing while it reloads; another
    // one never shows the last visit's text under its opening (nor after its
    // request failed).
    const auto article = kit::unwrap<Article>(parameters().value(QStringLiteral("article")));
    // With no article in the parameters, or one with a different ID, the old text is dropped.
    if (m_curArticle && article && article->ID == m_curArticle->ID) return;
    m_curArticle.reset();
    if (m_tableView) m_tableView->reloadData();
}

void NewsDetailViewController::loadArticle(const QString& articleId) {
    if (articleId.isNull()) return;
    if (!m_task) m_task = std::make_unique<NewsDetailTask>();
    ui::MixProgressHUD::show(QString());
    m_task->startTaskWithParams({{QStringLiteral("articleId"), articleId}},
                                visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
                                    ui::MixProgressHUD::dismiss();
                                    if (const auto article = kit::unwrap<Article>(data)) {
                                        m_curArticle = article;
                                        if (m_tableView) m_tableView->reloadData();
                                    } else if (!net::TaskBase::codeAndFlagZero(result)) {
                                        // A failed request leaves m_curArticle alone, so an
                                        // article already on show stays there along with the
                                        // error.
                                        const QString message = news::failureMessage(result);
                                        if (!message.isEmpty()) ui::MixProgressHUD::showError(message);
                                    }
                                }));
}

kit::TableViewCell* NewsDetailViewController::cellForRow(kit::TableView* table, const kit::IndexPath&) {
    // The cast relies on viewDidLoad having registered a NewsCell factory under this identifier,
    // and the lines below need m_curArticle to be set.
    auto* cell = static_cast<NewsCell*>(table->dequeueReusableCell(cellIdentifier()));
    cell->setTitle(m_curArticle->title);
    cell->setContent(m_curArticle->content);
    return cell;
}

double NewsDetailViewController::heightForRow(kit::TableView* table, const kit::IndexPath&) {
    // Measured as the cell's content label measures it, so the whole text fits.
    if (!m_curArticle || m_curArticle->content.isEmpty()) return 0;
    // A text 200 high makes a row of 291; the 91 includes the bar's 15 although the bar is hidden
    // here.
    return NewsCell::contentTextHeight(m_curArticle->content, m_textFont, table->frame().width()) +
           NewsCell::fixedHeight();
}

} // namespace home
