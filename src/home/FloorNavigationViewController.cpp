/*
 * Shows one table section per floor with a single row in it, so the section number is the index
 * into the floor list throughout. viewDidLoad builds the table, and each appearance reloads it and
 * starts a background read while no list is kept. When that read answers, its callback stores the
 * list and reloads the table, whose data source and delegate calls then take their floor from
 * floorAt.
 */
#include "FloorNavigationViewController.h"

#include "ClinicFloorCell.h"

#include "session/FileUtils.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/PropertyList.h"
#include "kit/ui/Label.h"

namespace home {

namespace {
const QColor kFloorListBackground(235, 237, 240);
} // namespace

// The table points back at this object twice, so both links are cut before it goes. The QPointer
// is null if the table was never built or was destroyed first.
FloorNavigationViewController::~FloorNavigationViewController() {
    if (m_floorTable) {
        m_floorTable->setDataSource(nullptr);
        m_floorTable->setDelegate(nullptr);
    }
}

void FloorNavigationViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    initSubViews();
}

void FloorNavigationViewController::initSubViews() {
    setTitle(QStringLiteral("院内导航"));
    view()->setBackgroundColor(kFloorListBackground);
    const QRectF bounds = view()->bounds();
    constexpr double top = ui::theme::kTopBarHeight;
    m_label = new kit::Label(QRectF(10, top, bounds.width(), 30), view());
    m_label->setText(QStringLiteral("门诊大楼楼层导航"));
    // Down to the view's bottom edge, so the last floor can be scrolled into view.
    m_floorTable = new kit::TableView(QRectF(10, top + 40, bounds.width() - 20, bounds.height() - top - 40),
                                      kit::TableView::Style::Plain, view());
    m_floorTable->setBackgroundColor(Qt::transparent);
    m_floorTable->setSeparatorStyle(kit::TableView::SeparatorStyle::SingleLine);
    m_floorTable->setSeparatorInset(0);
    m_floorTable->setShowsVerticalScrollIndicator(false);
    m_floorTable->setDataSource(this);
    m_floorTable->setDelegate(this);
}

void FloorNavigationViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    reloadFloorsInfo();
}

void FloorNavigationViewController::reloadFloorsInfo() {
    // An optional tells "not read" from "read but empty": a file with an empty list is not read
    // again, while a failed read leaves it unset.
    if (!m_floorList) readFloors();
    if (m_floorTable) m_floorTable->reloadData();
}

void FloorNavigationViewController::readFloors() {
    // Keeps a second appearance from starting another read while the first is still running.
    if (m_reading) return;
    m_reading = true;
    const QString path = session::FileUtils::bundleResourcePath() + QLatin1Char('/') + floorsFileName();
    // Read on a worker; the list is the screen's for its life, so the answer
    // is taken whichever visit is on when it comes.
    auto done = lifetime().guard([this](const std::optional<QVariant>& read) {
        // Cleared before the result is looked at, so a failed read does not block the next
        // attempt.
        m_reading = false;
        // A property list whose root is something else, such as a dictionary, counts as a failed
        // read.
        if (read && read->typeId() == QMetaType::QVariantList) m_floorList = read->toList();
        if (m_floorTable) m_floorTable->reloadData();
    });
    // The worker gets only the path and the guarded callback and touches no member. The second hop
    // brings the answer back to the main queue, where the list and the flag are used without a
    // lock.
    kit::DispatchQueue::global().async([path, done]() mutable {
        std::optional<QVariant> read = kit::PropertyList::fromFile(path);
        kit::async([done, read]() mutable { done(read); });
    });
}

QVariantMap FloorNavigationViewController::floorAt(int section) const {
    const QVariantList floors = floorList();
    // An index outside the list gives an empty map: with 5 floors, 4 is the last valid section,
    // and -1 or 5 finds nothing.
    return section >= 0 && section < floors.size() ? floors.at(section).toMap() : QVariantMap();
}

kit::TableViewCell* FloorNavigationViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = qobject_cast<ClinicFloorCell*>(table->dequeueReusableCell(cellIdentifier()));
    if (!cell) {
        cell = new ClinicFloorCell(cellIdentifier());
        // White under the row: painted by the cell itself, so the arrow it
        // draws stays on top.
        cell->setBackgroundColor(Qt::white);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::Gray);
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
    }
    cell->setFrame(QRectF(0, 0, table->frame().width(), table->rowHeight()));
    if (ip.section < floorList().size()) cell->setClinicFloor(floorAt(ip.section));
    return cell;
}

double FloorNavigationViewController::heightForRow(kit::TableView* table, const kit::IndexPath& ip) {
    // Measured from the same floor and the same table width that cellForRow gives the cell, so the
    // two must change together.
    return ClinicFloorCell::heightFor(floorAt(ip.section), table->frame().width());
}

QWidget* FloorNavigationViewController::viewForFooter(kit::TableView*, int) {
    auto* gap = new kit::View(QRectF(0, 0, 10, 10));
    gap->setBackgroundColor(Qt::transparent);
    return gap;
}

void FloorNavigationViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    // Done before the plan check, so a floor without a plan does not stay highlighted after a tap.
    table->deselectRow(ip, true);
    const QVariantMap floor = floorAt(ip.section);
    if (!ClinicFloorCell::hasPlan(floor)) return;
    gotoPage(QStringLiteral("S10039"), {{QStringLiteral("imageName"), floor.value(QStringLiteral("imageName"))}});
}

} // namespace home
