#pragma once
// Search for doctors and expert groups by a free text, typed into the search
// bar in the navigation bar. One of three lists shows at a time: the search
// history (kept on the device under "searchHistory", newest first), the
// suggestions (asked for after 2 seconds without typing) and the results
// (the one matching expert group above the doctors, ten a page). A doctor
// opens the doctor page (the expert page for a doctor with an expert team),
// the expert group its home page for a signed-in user.

#include "DoctorPager.h"
#include "ExpertGroup.h"
#include "VTSearchBar.h"

#include "app/PMViewController.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class ExpertGroupTask;
class SuggestDiseaseTask;

class SearchViewController : public app::PMViewController,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate,
                             public VTSearchBarDelegate {
    Q_OBJECT
public:
    enum class State { History, Suggestions, Results };
    static QString historyKey() { return QStringLiteral("searchHistory"); }
    static constexpr double suggestDelay() { return 2; }

    SearchViewController();
    ~SearchViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    VTSearchBar* searchBar();
    State state() const { return m_state; }
    const QStringList& searchHistory() const { return m_searchHistory; }
    QList<doctors::DiseasePtr> suggestList() const { return m_suggestList; }
    doctors::ExpertGroupResultPtr expertGroupResult() const { return m_expertGroupResult; }
    DoctorPager& pager() { return m_pager; }
    kit::TableView* historyTableView() const { return m_historyTableView; }
    kit::TableView* suggestTableView() const { return m_suggestTableView; }
    kit::TableView* searchTableView() const { return m_searchTableView; }
    kit::Label* emptyLabel() const { return m_emptyLabel; }
    // The doctor count ("共有医生 %1 名") in the doctor section's header.
    kit::Label* titleLabel() const { return m_titleLabel; }
    QString countText() const { return m_countText; }
    bool countShown() const { return m_countShown; }
    bool suggestionPending() const { return m_searchTimer && m_searchTimer->isValid(); }

    // The history row's delete button.
    void deleteHistoryAt(int row);
    void beginSearchWithText(const QString& text);

    // Search bar.
    void searchBarDidClickCancelButton() override;
    bool searchBarShouldBeginSearchWithText(VTSearchBar*, const QString& text) override;
    void searchBarDidClearSearchText() override;
    void searchBarTextChanged(const QString& text) override;

    // Lists.
    int numberOfSections(kit::TableView* table) override;
    int numberOfRows(kit::TableView* table, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForHeader(kit::TableView* table, int section) override;
    QWidget* viewForHeader(kit::TableView* table, int section) override;
    void willDisplayCell(kit::TableView* table, kit::TableViewCell* cell, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void scrollViewWillBeginDragging(kit::ScrollView*) override;

private:
    void enter(State state);
    void timetoGetSuggest();
    void invalidateTimer();
    void stopSearching();
    void appendSearchHistory(const QString& text);
    void storeHistory();
    void loadFirstPage();
    void pageTaken(bool firstPage);
    void updateLabels();
    bool hasExpertGroup() const;
    QString fieldText() const;
    void clearHistory();
    void setCountShown(bool shown);

    State m_state = State::History;
    QPointer<VTSearchBar> m_searchBar;
    QPointer<kit::TableView> m_historyTableView;
    QPointer<kit::TableView> m_suggestTableView;
    QPointer<kit::TableView> m_searchTableView;
    QPointer<kit::Label> m_emptyLabel;
    QPointer<kit::Label> m_titleLabel;
    QString m_countText;
    bool m_countShown = false;
    QStringList m_searchHistory;
    QList<doctors::DiseasePtr> m_suggestList;
    doctors::ExpertGroupResultPtr m_expertGroupResult;
    std::shared_ptr<kit::Timer> m_searchTimer;
    QString m_fieldText;   // the text while the bar is away
    int m_searchGeneration = 0;
    int m_suggestGeneration = 0;
    bool m_searching = false;   // "正在搜索，请稍后…" shows for a search under way
    DoctorPager m_pager;
    std::unique_ptr<ExpertGroupTask> m_expertGroupTask;
    std::unique_ptr<SuggestDiseaseTask> m_suggestDiseaseTask;
};
