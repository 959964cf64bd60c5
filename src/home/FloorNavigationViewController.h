#pragma once
// The floor list of the outpatient building ("院内导航", under the caption
// "门诊大楼楼层导航"): one block per floor of the bundle's "Floors.plist",
// with its number line and what is on it. A floor with a plan opens it
// ("S10039" with {"imageName"}). No page id of the shipped lists leads here.
//
// The list is read from the bundle on a worker the first time it is needed
// and kept; a missing or unreadable file gives an empty list and is tried
// again on the next appearance.

#include "app/PMViewController.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <QVariantList>
#include <optional>

namespace home {

class FloorNavigationViewController : public app::PMViewController,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate {
    Q_OBJECT
public:
    ~FloorNavigationViewController() override;

    static QString floorsFileName() { return QStringLiteral("Floors.plist"); }
    static QString cellIdentifier() { return QStringLiteral("ClinicFloorCell"); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void initSubViews();
    void reloadFloorsInfo();

    // The floors read so far (empty before the file was read, or without it).
    QVariantList floorList() const { return m_floorList.value_or(QVariantList()); }
    kit::TableView* floorTable() const { return m_floorTable; }
    kit::Label* label() const { return m_label; }

    int numberOfSections(kit::TableView*) override { return int(floorList().size()); }
    int numberOfRows(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForHeader(kit::TableView*, int) override { return 0; }
    double heightForFooter(kit::TableView*, int) override { return 10; }
    QWidget* viewForFooter(kit::TableView*, int) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

private:
    QVariantMap floorAt(int section) const;
    void readFloors();

    std::optional<QVariantList> m_floorList;
    bool m_reading = false;
    QPointer<kit::TableView> m_floorTable;
    QPointer<kit::Label> m_label;
};

} // namespace home
