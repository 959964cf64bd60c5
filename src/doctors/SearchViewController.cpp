/*
 * Turns typed text into suggestions after a pause, and into results on the return key or a tapped
 * row, switching between three tables through enter(). A search asks for the expert group first
 * and for the doctors once that has answered; the pager's callbacks then refresh the table, the
 * count and the empty label. Two generation counters, one for searches and one for suggestions,
 * let late replies be recognised and dropped. The tables share this object as data source and
 * delegate, so the list methods tell them apart by pointer.
 */
#include "SearchViewController.h"

#include "DoctorInfoCell.h"
#include "ExpertGroupCell.h"
#include "ExpertGroupTask.h"
#include "SuggestDiseaseTask.h"

#include "session/OrderInfoManager.h"
#include "session/UserCenter.h"
#include "ui/LoadingViewCell.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "ui/VTAlertView.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"

#include <utility>

namespace {
constexpr double kSearchAreaTop = ui::theme::kTopBarHeight;
const QString kHistoryId = QStringLiteral("historyCell");
const QString kClearId = QStringLiteral("clearHistoryCell");
const QString kSuggestId = QStringLiteral("suggestCell");
const QString kGroupId = QStringLiteral("groupCell");
const QString kDoctorId = QStringLiteral("doctorCell");
const QString kLoadingId = QStringLiteral("loadingCell");

QString trimmed(const QString& text) { return text.trimmed(); }

// Code -9999 is passed over in silence; another failure shows its own message, or "加载失败" when the
// result is null or its message is empty.
void showFailure(const net::ResultPtr& result) {
    if (net::Result::codeOf(result) == -9999) return;
    const QString message = result ? result->message() : QString();
    ui::MixProgressHUD::showError(message.isEmpty() ? QStringLiteral("加载失败") : message, 0.3);
}
} // namespace

SearchViewController::SearchViewController() : m_pager(DoctorPager::Kind::Search) {
    m_pager.onPage = [this](bool firstPage) { pageTaken(firstPage); };
    m_pager.onFirstReply = [this] {
        // The flag falls before the dismissal, so a later stopSearching() does not dismiss a
        // progress display that no longer belongs to this search.
        m_searching = false;
        ui::MixProgressHUD::dismiss();
        // With no doctors the row count is asked for again here, since it also depends on whether
        // the pager still wants a page.
        if (m_searchTableView && m_pager.doctorCount() == 0) m_searchTableView->reloadData();
        updateLabels();
    };
    m_pager.onFailure = [](const net::ResultPtr& result) { showFailure(result); };
}

SearchViewController::~SearchViewController() {
    invalidateTimer();
    // The callbacks hold a raw this, so they are detached before the members they touch are
    // destroyed.
    m_pager.onPage = nullptr;
    m_pager.onFirstReply = nullptr;
    m_pager.onFailure = nullptr;
}

// Builds the bar on first use and again if the old one has been destroyed, which the QPointer
// shows as null. The new field starts with the text saved in m_fieldText.
VTSearchBar* SearchViewController::searchBar() {
    if (!m_searchBar) {
        m_searchBar = new VTSearchBar(QRectF(0, 0, 250, 44));
        m_searchBar->setDelegate(this);
        m_searchBar->searchField()->setText(m_fieldText);
    }
    return m_searchBar;
}

QString SearchViewController::fieldText() const {
    return m_searchBar ? m_searchBar->searchField()->text() : m_fieldText;
}

void SearchViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    const QRectF bounds = view()->bounds();
    const QRectF area(0, kSearchAreaTop, bounds.width(), bounds.height() - kSearchAreaTop);
    auto makeTable = [&](kit::TableView::Style style) {
        auto* table = new kit::TableView(area, style);
        table->setDataSource(this);
        table->setDelegate(this);
        table->setBackgroundColor(app::PMViewController::backgroundColor());
        view()->addSubview(table);
        return table;
    };
    m_historyTableView = makeTable(kit::TableView::Style::Plain);
    m_historyTableView->setRowHeight(60);
    m_historyTableView->registerCell(kHistoryId, [this] {
        auto* cell = new kit::TableViewCell(kit::TableViewCell::Style::Default, kHistoryId);
        auto* remove = new kit::Button(QRectF(0, 0, 60, 60));
        remove->setObjectName(QStringLiteral("historyDelete"));
        remove->setImage(kit::Image::named(QStringLiteral("icon_row_delete.png")));
        remove->setImageEdgeInsets(kit::EdgeInsets{25, 25, 25, 25});
        // The row is read from the button's tag at the moment of the tap, not captured here,
        // because a reused cell serves different rows over time.
        remove->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this, remove] {
            deleteHistoryAt(remove->tag());
        }));
        cell->setAccessoryView(remove);
        return cell;
    });
    m_historyTableView->registerCell(kClearId, [] {
        auto* cell = new kit::TableViewCell(kit::TableViewCell::Style::Default, kClearId);
        cell->textLabel()->setTextAlignment(Qt::AlignCenter);
        cell->textLabel()->setTextColor(ui::theme::accent());
        cell->textLabel()->setText(QStringLiteral("清除历史搜索记录"));
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::None);
        return cell;
    });
    m_suggestTableView = makeTable(kit::TableView::Style::Plain);
    m_suggestTableView->setRowHeight(48);
    m_suggestTableView->registerCell(kSuggestId, [] {
        return new kit::TableViewCell(kit::TableViewCell::Style::Default, kSuggestId);
    });
    m_searchTableView = makeTable(kit::TableView::Style::Plain);
    m_searchTableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_searchTableView->registerCell(kGroupId, [] {
        return new ExpertGroupCell(kit::TableViewCell::Style::Default, kGroupId);
    });
    m_searchTableView->registerCell(kDoctorId, [] {
        return new DoctorInfoCell(kit::TableViewCell::Style::Default, kDoctorId);
    });
    m_searchTableView->registerCell(kLoadingId, [] {
        auto* cell = new ui::LoadingViewCell(kit::TableViewCell::Style::Default, kLoadingId);
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::None);
        return cell;
    });

    // The label is 30 high, so subtracting 50 and then 15 puts its middle 50 above the middle of
    // the list area: with that middle at y 400, the label runs from 335 to 365.
    m_emptyLabel = new kit::Label(QRectF(0, area.center().y() - 50 - 15, bounds.width(), 30));
    m_emptyLabel->setText(QStringLiteral("无结果"));
    m_emptyLabel->setFont(kit::boldSystemFont(20));
    m_emptyLabel->setTextColor(Qt::gray);
    m_emptyLabel->setTextAlignment(Qt::AlignCenter);
    // The label lies over the tables, so it must not take the touches meant for the list below.
    m_emptyLabel->setUserInteractionEnabled(false);
    view()->addSubview(m_emptyLabel);
    m_emptyLabel->setHidden(true);

    // The history as stored, newest first.
    const QVariant stored = kit::UserDefaults::standard().value(historyKey());
    // A missing or null stored value converts to an empty list, which is also what clearHistory()
    // leaves behind.
    m_searchHistory.clear();
    for (const QVariant& v : stored.toList()) m_searchHistory << v.toString();
    navigationItem()->setTitleView(searchBar());
    setDefaultBackBtn();
    // Comes last because enter() skips tables that do not exist yet; called earlier, it would
    // leave all three visible.
    enter(State::History);
}

void SearchViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // The bar may have been rebuilt or replaced while another page was in front, so the title view
    // is compared with the current one and set again if they differ.
    if (navigationItem()->titleView() != searchBar()) navigationItem()->setTitleView(searchBar());
}

void SearchViewController::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    invalidateTimer();
    if (m_searchBar) {
        // Saved while the field still exists; searchBar() puts this text back if the bar has to be
        // rebuilt.
        m_fieldText = m_searchBar->searchField()->text();
        m_searchBar->searchField()->resignFirstResponder();
    }
    // Must precede the reloads, so that the tables count their rows from the emptied pager and the
    // dropped expert group.
    stopSearching();
    for (kit::TableView* table : {m_historyTableView.data(), m_suggestTableView.data(), m_searchTableView.data()})
        if (table) table->reloadData();
    enter(State::History);
}

// Shows the one table that belongs to the state. The empty label is hidden on leaving the results
// but not shown on entering them; that decision belongs to updateLabels(), which needs the
// search's answer.
void SearchViewController::enter(State state) {
    m_state = state;
    if (m_historyTableView) m_historyTableView->setHidden(state != State::History);
    if (m_suggestTableView) m_suggestTableView->setHidden(state != State::Suggestions);
    if (m_searchTableView) m_searchTableView->setHidden(state != State::Results);
    if (m_emptyLabel && state != State::Results) m_emptyLabel->setHidden(true);
}

// ---- the bar ----

void SearchViewController::invalidateTimer() {
    if (m_searchTimer && m_searchTimer->isValid()) m_searchTimer->invalidate();
    m_searchTimer.reset();
}

void SearchViewController::searchBarTextChanged(const QString& text) {
    // Every change restarts the wait. Typing at 0 s and again at 1.5 s sends one request at 3.5 s,
    // not two. Text made of spaces counts as empty.
    invalidateTimer();
    if (trimmed(text).isEmpty()) {
        // Emptied by hand, as by the clear button: a search under way ends.
        searchBarDidClearSearchText();
        return;
    }
    m_searchTimer = kit::Timer::scheduled(suggestDelay(), false, visit().guard([this](kit::Timer&) {
        timetoGetSuggest();
    }));
}

void SearchViewController::timetoGetSuggest() {
    const QString q = trimmed(fieldText());
    m_searchTimer.reset();
    if (q.isEmpty()) return;
    if (!m_suggestDiseaseTask) m_suggestDiseaseTask = std::make_unique<SuggestDiseaseTask>();
    const QVariantMap query{{QStringLiteral("q"), q},
                            {QStringLiteral("limit"), 20},
                            {QStringLiteral("type"), QStringLiteral("disease,doctor")}};
    // The number is raised for each request as well as by searches and clearing, so a slower reply
    // to an earlier text cannot replace newer suggestions.
    const int generation = ++m_suggestGeneration;
    m_suggestDiseaseTask->startTaskWithParams(query, visit().guard([this, generation](const net::ResultPtr& result,
                                                                                      const QVariant& data) {
        // A search began (the return key, a history row) or the field was
        // cleared since: these suggestions are for nobody.
        if (generation != m_suggestGeneration) return;
        // Without a list the failure is reported and the previous suggestions and the visible
        // table stay as they were.
        if (!kit::isList(data)) {
            showFailure(result);
            return;
        }
        m_suggestList = net::modelsOf<doctors::Disease>(data);
        if (m_suggestTableView) m_suggestTableView->reloadData();
        enter(State::Suggestions);
    }));
}

// Returning false refuses the search. An accepted text goes on without its outer spaces, so " 感冒 "
// enters the history as "感冒".
bool SearchViewController::searchBarShouldBeginSearchWithText(VTSearchBar*, const QString& text) {
    const QString q = trimmed(text);
    if (q.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("搜索内容不能为空"));
        return false;
    }
    beginSearchWithText(q);
    return true;
}

// Whatever search or suggestion is under way is dropped: its reply neither
// fills a list nor leaves the progress showing.
void SearchViewController::stopSearching() {
    // The counters move before the tasks are cancelled, so a completion that arrives during or
    // after the cancel already carries an old number and is ignored.
    ++m_searchGeneration;
    ++m_suggestGeneration;
    if (m_expertGroupTask) m_expertGroupTask->cancel();
    if (m_suggestDiseaseTask) m_suggestDiseaseTask->cancel();
    // Dismisses the progress display just when this page's search put it up; otherwise one shown
    // for something else would vanish.
    if (std::exchange(m_searching, false)) ui::MixProgressHUD::dismiss();
    m_pager.reset();
    m_expertGroupResult.reset();
}

void SearchViewController::searchBarDidClearSearchText() {
    stopSearching();
    // The pager and the expert group are empty by now, so the reload removes the old results
    // before the table is hidden.
    if (m_searchTableView) m_searchTableView->reloadData();
    enter(State::History);
    invalidateTimer();
}

void SearchViewController::searchBarDidClickCancelButton() { gotoBackPage(); }

// ---- history ----

void SearchViewController::appendSearchHistory(const QString& text) {
    // A repeated text keeps its place and nothing is written: with B, A stored, searching for A
    // again leaves B, A.
    if (m_searchHistory.contains(text)) return;
    m_searchHistory.prepend(text);
    storeHistory();
    if (m_historyTableView) m_historyTableView->reloadData();
}

void SearchViewController::storeHistory() {
    kit::UserDefaults::standard().setValue(historyKey(), QVariant(m_searchHistory));
}

void SearchViewController::deleteHistoryAt(int row) {
    // The row comes from a button tag, so it is checked against the present list. The reload after
    // removal also renumbers the tags: when row 0 goes, the former row 1 gets tag 0.
    if (row < 0 || row >= m_searchHistory.size()) return;
    m_searchHistory.removeAt(row);
    if (m_historyTableView) m_historyTableView->reloadData();
    storeHistory();
}

void SearchViewController::clearHistory() {
    ui::VTAlertView::showAlertWithTitle(QStringLiteral("确定要删除历史记录？"), QString(), QStringLiteral("取消"),
                                        QStringLiteral("确定"), nullptr, visit().guard([this] {
                                            // Storage and list are emptied together, and only
                                            // after the user confirms; cancelling changes neither.
                                            kit::UserDefaults::standard().setValue(historyKey(), QVariant());
                                            m_searchHistory.clear();
                                            if (m_historyTableView) m_historyTableView->reloadData();
                                        }));
}

// ---- searching ----

void SearchViewController::beginSearchWithText(const QString& text) {
    invalidateTimer();
    ++m_suggestGeneration;
    if (m_suggestDiseaseTask) m_suggestDiseaseTask->cancel();
    appendSearchHistory(text);
    enter(State::Results);
    loadFirstPage();
    // enter() leaves the label alone when the state is Results, so a new search started from the
    // results has to hide an old "无结果" itself.
    if (m_emptyLabel) m_emptyLabel->setHidden(true);
    setCountShown(false);
}

// The flag is kept beside the label because the label is rebuilt with each header, and
// viewForHeader() needs to know whether to show it.
void SearchViewController::setCountShown(bool shown) {
    m_countShown = shown;
    if (m_titleLabel) m_titleLabel->setHidden(!shown);
}

void SearchViewController::loadFirstPage() {
    m_expertGroupResult.reset();
    ui::MixProgressHUD::show(QStringLiteral("正在搜索，请稍后…"));
    m_searching = true;
    if (!m_expertGroupTask) m_expertGroupTask = std::make_unique<ExpertGroupTask>();
    // The number and the query are both captured: the number identifies a reply from an abandoned
    // search, and the query keeps the doctor request on the same text even if the field has been
    // edited meanwhile.
    const int generation = ++m_searchGeneration;
    const QString q = fieldText();
    m_expertGroupTask->startTaskWithParams(
        {{QStringLiteral("q"), q}}, visit().guard([this, generation, q](const net::ResultPtr&, const QVariant& data) {
            if (generation != m_searchGeneration) return;
            const auto result = kit::unwrap<doctors::ExpertGroupResult>(data);
            // A failed or empty group reply just means no group row. The result is not reported,
            // and the doctors are requested either way.
            if (result && result->expetGroup) m_expertGroupResult = result;
            else m_expertGroupResult.reset();
            if (m_searchTableView) m_searchTableView->reloadData();
            m_pager.requestFirstPage({{QStringLiteral("q"), q}});
        }));
}

void SearchViewController::pageTaken(bool firstPage) {
    if (firstPage && m_historyTableView) m_historyTableView->scrollToTop(false);
    if (m_searchTableView) m_searchTableView->reloadData();
    if (m_pager.recordCount() > 0) {
        // Stored as well as put on the label, since the header may not exist yet or may be built
        // later. A record count of 37 gives "共有医生 37 名".
        m_countText = QStringLiteral("共有医生 %1 名").arg(m_pager.recordCount());
        if (m_titleLabel) m_titleLabel->setText(m_countText);
        setCountShown(true);
    }
    updateLabels();
}

bool SearchViewController::hasExpertGroup() const { return m_expertGroupResult && m_expertGroupResult->expetGroup; }

// Has three outcomes: something found hides the label, nothing found after an answer shows it and
// hides the count, and nothing found so far leaves both unchanged.
void SearchViewController::updateLabels() {
    if (!m_emptyLabel || m_state != State::Results) return;
    const bool nothing = m_pager.doctorCount() == 0 && !hasExpertGroup();
    // Only once the search has answered: nothing found shows "无结果".
    if (nothing && !m_pager.isLoading() && m_pager.docList()) {
        m_emptyLabel->setHidden(false);
        setCountShown(false);
    } else if (!nothing) {
        m_emptyLabel->setHidden(true);
    }
}

// ---- lists ----

int SearchViewController::numberOfSections(kit::TableView* table) { return table == m_searchTableView ? 2 : 1; }

// A history that is not empty has one extra row for clearing it: 3 entries make 4 rows, and row 3
// clears. In the results, section 0 holds the expert group and section 1 the doctors, plus a
// loading row while more pages remain, so 10 loaded doctors make 11 rows.
int SearchViewController::numberOfRows(kit::TableView* table, int section) {
    if (table == m_historyTableView)
        return m_searchHistory.isEmpty() ? 0 : int(m_searchHistory.size()) + 1;
    if (table == m_suggestTableView) return int(m_suggestList.size());
    if (section == 0) return hasExpertGroup() ? 1 : 0;
    return m_pager.doctorCount() + (m_pager.shouldLoadNextPage() ? 1 : 0);
}

double SearchViewController::heightForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (table == m_historyTableView) return 60;
    if (table == m_suggestTableView) return 48;
    if (ip.section == 0) {
        // A temporary cell is filled with the same group and width as the visible one, and its
        // content height is taken. The group may be null here, as a new search drops it before the
        // table is reloaded.
        ExpertGroupCell probe(kit::TableViewCell::Style::Default, QString());
        probe.setExpertGroup(hasExpertGroup() ? m_expertGroupResult->expetGroup : nullptr, table->frame().width(), false);
        return probe.contentHeight();
    }
    return 120;
}

double SearchViewController::heightForHeader(kit::TableView* table, int section) {
    if (table != m_searchTableView || section == 0) return 0;
    // Must use the same condition as viewForHeader(), or an empty gap or a header without height
    // would result.
    return m_pager.doctorCount() > 0 ? 40 : 0;
}

QWidget* SearchViewController::viewForHeader(kit::TableView* table, int section) {
    if (table != m_searchTableView || section != 1 || m_pager.doctorCount() == 0) return nullptr;
    // A fresh header each time (the table owns the views it shows), holding
    // the count label.
    auto* header = new kit::View(QRectF(0, 0, table->frame().width(), 40));
    header->setBackgroundColor(app::PMViewController::backgroundColor());
    m_titleLabel = new kit::Label(QRectF(0, 10, table->frame().width(), 20));
    m_titleLabel->setFont(kit::systemFont(15));
    m_titleLabel->setTextColor(Qt::darkGray);
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setText(m_countText);
    header->addSubview(m_titleLabel);
    m_titleLabel->setHidden(!m_countShown);
    return header;
}

kit::TableViewCell* SearchViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (table == m_historyTableView) {
        if (ip.row >= m_searchHistory.size()) return table->dequeueReusableCell(kClearId);
        auto* cell = table->dequeueReusableCell(kHistoryId);
        cell->textLabel()->setText(m_searchHistory[ip.row]);
        // Set on every pass, because a reused cell still carries the tag of the row it showed
        // before.
        if (auto* remove = qobject_cast<kit::Button*>(cell->accessoryView())) remove->setTag(ip.row);
        return cell;
    }
    if (table == m_suggestTableView) {
        auto* cell = table->dequeueReusableCell(kSuggestId);
        // value() yields a null pointer for a row outside the list, which then shows as an empty
        // text.
        const auto disease = m_suggestList.value(ip.row);
        cell->textLabel()->setText(disease ? kit::stringValue(disease->name) : QString());
        return cell;
    }
    if (ip.section == 0) {
        auto* cell = static_cast<ExpertGroupCell*>(table->dequeueReusableCell(kGroupId));
        cell->setExpertGroup(hasExpertGroup() ? m_expertGroupResult->expetGroup : nullptr, table->frame().width());
        if (m_emptyLabel) m_emptyLabel->setHidden(true);
        return cell;
    }
    // Rows past the last doctor are the loading row; its animation is started each time the cell
    // is handed out.
    if (ip.row >= m_pager.doctorCount()) {
        auto* cell = static_cast<ui::LoadingViewCell*>(table->dequeueReusableCell(kLoadingId));
        cell->startAnimating();
        return cell;
    }
    auto* cell = static_cast<DoctorInfoCell*>(table->dequeueReusableCell(kDoctorId));
    const auto doctor = m_pager.doctorAt(ip.row);
    const QString dept = doctor ? kit::stringValue(doctor->deptName) : QString();
    // These are the two departments for which ScheduleCell words a fully booked slot differently.
    cell->setXianchangyuyue(dept == QStringLiteral("产科") || dept == QStringLiteral("围产医学"));
    cell->setDoctorInfo(doctor);
    cell->setTeamName(doctor ? kit::stringValue(doctor->teamName) : QString());
    cell->setOverplus(doctor && doctor->hasSlotsLeft());
    cell->setOverplusHidden(false);
    return cell;
}

void SearchViewController::willDisplayCell(kit::TableView* table, kit::TableViewCell*, const kit::IndexPath& ip) {
    // The loading row asks for the next page (one request at a time).
    if (table == m_searchTableView && ip.section == 1 && ip.row >= m_pager.doctorCount()) m_pager.requestNextPage();
}

void SearchViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    if (table == m_historyTableView) {
        if (ip.row >= m_searchHistory.size()) {
            clearHistory();
            return;
        }
        const QString text = m_searchHistory[ip.row];
        // The field is filled first because the search takes its query from there.
        searchBar()->searchField()->setText(text);
        beginSearchWithText(text);
        return;
    }
    if (table == m_suggestTableView) {
        const auto disease = m_suggestList.value(ip.row);
        if (!disease) return;
        const QString text = kit::stringValue(disease->name);
        searchBar()->searchField()->setText(text);
        // A suggestion without a usable name still replaces the field's text but starts no search.
        if (!trimmed(text).isEmpty()) beginSearchWithText(trimmed(text));
        return;
    }
    if (ip.section == 0) {
        if (!hasExpertGroup()) return;
        // A user who is not logged in goes to page S10017 instead, and the tap on the group is not
        // carried along.
        if (!session::UserCenter::shareCenter().isLogined()) {
            gotoPage(QStringLiteral("S10017"));
            return;
        }
        gotoPage(QStringLiteral("S30029"),
                        {{QStringLiteral("expertGroup"), kit::wrap(m_expertGroupResult->expetGroup)}});
        return;
    }
    const auto doctor = m_pager.doctorAt(ip.row);
    if (!doctor) return;   // the loading row
    // Set before the page change, so the selection is already in place when the next page opens.
    session::OrderInfoManager::shareManager()->selectedDoctor = doctor;
    QVariantMap params = parameters();   // for this tap only
    params.insert(QStringLiteral("doctorId"), doctor->ID);
    params.insert(QStringLiteral("doctorListType"), 2);
    gotoPage(doctor->hasExpertTeam() ? QStringLiteral("S30030") : QStringLiteral("S10016"), params);
}

void SearchViewController::scrollViewWillBeginDragging(kit::ScrollView*) {
    if (m_searchBar && m_searchBar->searchField()->isFirstResponder()) m_searchBar->searchField()->resignFirstResponder();
}
