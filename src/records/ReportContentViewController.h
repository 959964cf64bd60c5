#pragma once
// The report content screen (S10025): one report's scanned pages as a row of
// pictures to swipe through and zoom (1x to 3x), with a page indicator; or,
// for a report whose pictures reply names no page, the report's text: a
// patient panel under the navigation bar (expandable) and the result groups
// below it, each result with its markers, headed by the markers' legend.
//
// The list opens it with "items" (the entry) and, for check-up reports,
// "reportSubType"; check-up requests also carry the current hospital's id,
// which the shared hospital record gives (loaded first when it has not been).
//
// Pictures are fetched and decoded only for the page in view and its two
// neighbours; pages further away give their pictures up, so paging through
// a long report keeps at most three pictures in memory. Page k always shows
// the k-th address: a picture that cannot be had leaves its page blank, and
// the indicator counts every address.

#include "ReportRecords.h"
#include "ReportPictureLoader.h"

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace records {

class ReportTask;
class ReportJianchaTask;

// One group of result rows: its heading and, per result, the name, the value
// and the arrow and key markers. A reused row keeps the views of the longest
// group it has shown and clears those it does not need.
class ReportContentCell : public kit::TableViewCell {
    Q_OBJECT
public:
    struct Entry {
        QPointer<kit::Label> label;
        QPointer<kit::Label> value;
        QPointer<kit::ImageView> arrows;
        QPointer<kit::ImageView> keys;
    };

    explicit ReportContentCell(const QString& reuseIdentifier);
    void setReportContent(const ReportTextItemsPtr& group);
    // The height of a row showing `group`: 5 above the heading, 25 for it,
    // 20 a result and 5 below.
    static double heightFor(const ReportTextItemsPtr& group);

    kit::Label* name() const { return m_name; }
    const std::vector<Entry>& items() const { return m_items; }

private:
    QPointer<kit::Label> m_name;
    std::vector<Entry> m_items;
};

class ReportContentViewController : public app::PMViewController,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString contentCellIdentifier() { return QStringLiteral("ReportContentCell"); }

    ReportContentViewController();
    ~ReportContentViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The text of the report, lab or check-up.
    void startTextTask();
    void startJianchaTextTask();
    void loadTextData(const ReportPtr& report);
    void showOrHiddenHeader();

    // What the tests and the screenshots look at.
    kit::ScrollView* picScrollView() const { return m_picScrollView; }
    kit::PageControl* pageControl() const { return m_pageControl; }
    int pageCount() const { return int(m_pages.size()); }
    // The page's scroll view and picture view (nullptr while the page has
    // not been made or has given its picture up).
    kit::ScrollView* pageView(int index) const;
    kit::ImageView* pageImageView(int index) const;
    int decodedPageCount() const;
    bool pageFailed(int index) const;
    int currentPage() const { return m_currentPage; }
    kit::View* patientPanel() const { return m_bgView; }
    kit::TableView* reportContentTable() const { return m_reportContentTable; }
    kit::Button* arrowButton() const { return m_arrowButton; }
    kit::Label* doctorLabel() const { return m_doctor; }
    kit::Label* diagnosisLabel() const { return m_diagnosis; }
    ReportPtr report() const { return m_report; }

    int numberOfRows(kit::TableView*, int) override { return int(m_reportContentList.size()); }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

    void scrollViewDidScroll(kit::ScrollView* scrollView) override;
    QWidget* viewForZoomingInScrollView(kit::ScrollView* scrollView) override;

protected:
    void visitDidEnd() override;

private:
    struct Page {
        QString address;
        QPointer<kit::ScrollView> scroll;
        QPointer<kit::ImageView> image;
        ReportPictureLoader::Ticket ticket;
        bool failed = false;
    };

    void buildTextView();
    void loadHospitalThenPictures();
    void requestPictures();
    void loadPicData(const ReportPicPtr& pictures);
    void clearPages();
    void showPagesNear(int index);
    void makePage(int index);
    void placePicture(int index, const QImage& picture);
    void releasePage(int index);
    void resetLocation(bool expanded);
    kit::View* headerView();
    void hideEverything();
    bool isCheckup() const { return !m_subType.isEmpty(); }

    ReportListItemsPtr m_items;
    QString m_subType;
    QString m_hospitalId;
    int m_generation = 0;

    QPointer<kit::ScrollView> m_picScrollView;
    QPointer<kit::PageControl> m_pageControl;
    std::vector<Page> m_pages;
    int m_currentPage = 0;
    std::unique_ptr<ReportPictureLoader> m_loader;

    ReportPtr m_report;
    QList<ReportTextItemsPtr> m_reportContentList;
    QPointer<kit::TableView> m_reportContentTable;
    QPointer<kit::View> m_bgView;
    QPointer<kit::Label> m_nameLabel, m_gender, m_age, m_doctor, m_diagnosis, m_date, m_reportName;
    QPointer<kit::Button> m_arrowButton;
    QPointer<kit::View> m_headerView;

    std::unique_ptr<ReportTask> m_reportTask;
    std::unique_ptr<ReportJianchaTask> m_jianchaTask;
};

} // namespace records
