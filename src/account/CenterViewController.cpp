/*
 * Shows a fixed menu and turns a tapped row into a page change. The row index is the only link
 * between the titles, the cells and the switch in didSelectRow. Four rows open their page at once;
 * the extra-slot row goes through openJiahao, which first needs a selected branch and then an
 * address from the back-end.
 */
#include "CenterViewController.h"

#include "AccountForm.h"
#include "MYJiaohaoUrlTask.h"

#include "home/BranchManage.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"

#include "kit/foundation/Value.h"
#include "kit/ui/TableViewCell.h"

#include <memory>

namespace {

const QString kCellId = QStringLiteral("CenterCell");

// A row: the title in the theme colour, a disclosure arrow and a line under it.
class CenterCell : public kit::TableViewCell {
public:
    CenterCell() : kit::TableViewCell(Style::Default, kCellId) {
        // The line starts with an empty frame, since the cell's size is not known yet;
        // layoutSubviews places it.
        m_sp = new kit::View(QRectF(), contentView());
        m_sp->setBackgroundColor(ui::theme::paleGrey());
        setAccessoryType(AccessoryType::DisclosureIndicator);
        textLabel()->setTextColor(ui::theme::accent());
        textLabel()->setFont(ui::theme::bodyFont());
    }
    kit::View* sp() const { return m_sp; }
    void layoutSubviews() override {
        kit::TableViewCell::layoutSubviews();
        // Recomputed at every layout to follow the cell's size: in a cell 320 wide and 60 high the
        // line lies at y 59, starts at x 15 and is 305 wide.
        m_sp->setFrame(QRectF(15, frame().height() - 1, frame().width() - 15, 1));
    }

private:
    kit::View* m_sp = nullptr;
};

} // namespace

// The order matters: didSelectRow switches on the same positions, so a title moved or inserted
// here needs its case moved too.
QStringList CenterViewController::rowTitles() {
    return {QStringLiteral("我的预约"), QStringLiteral("我的加号"), QStringLiteral("手术消息"), QStringLiteral("常用就诊人"),
            QStringLiteral("设置")};
}

void CenterViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("我"));
    setDefaultBackBtn();
    const double top = ui::theme::kTopBarHeight;
    const QRectF bounds = view()->frame();
    m_tableView = new kit::TableView(QRectF(0, top, bounds.width(), bounds.height() - top), kit::TableView::Style::Plain);
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setRowHeight(60);
    m_tableView->registerCell(kCellId, [] { return new CenterCell; });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    view()->addSubview(m_tableView);
}

int CenterViewController::numberOfRows(kit::TableView*, int) { return int(rowTitles().size()); }

kit::TableViewCell* CenterViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    // The cast holds because the factory registered under this id creates nothing but CenterCell.
    auto* cell = static_cast<CenterCell*>(table->dequeueReusableCell(kCellId));
    cell->textLabel()->setText(rowTitles().value(ip.row));
    // Set for every row, not just the last, because a reused cell may still carry the hidden state
    // of its former row.
    cell->sp()->setHidden(ip.row == rowTitles().size() - 1);
    return cell;
}

void CenterViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    // This page opens under more than one id, so the current one is passed along; S10054 stands in
    // when there is no page info.
    const QString own = pageInfo() ? pageInfo()->ID : QStringLiteral("S10054");
    switch (ip.row) {
    case 0: gotoPage(QStringLiteral("S30001"), {{QStringLiteral("needReload"), true}}, own); break;
    case 1: openJiahao(); break;
    case 2:
        gotoPage(QStringLiteral("S300111"),
                 {{QStringLiteral("fromPageName"), QStringLiteral("手术消息")}, {QStringLiteral("nextPageId"), QStringLiteral("S300112")}},
                 own);
        break;
    case 3: gotoPage(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}}, own); break;
    case 4: gotoPage(QStringLiteral("S30007"), {}, own); break;
    default: break;
    }
}

void CenterViewController::openJiahao() {
    // Without a branch the method ends before the progress display and the request start.
    if (!home::BranchManage::shareInstance().selectedBranch()) {
        ui::MixProgressHUD::showError(QStringLiteral("请先选择院区"));
        return;
    }
    ui::MixProgressHUD::show(QString());
    auto task = std::make_shared<MYJiaohaoUrlTask>();
    // The whole table, not the tapped row, is the control that waits for the reply. The captured
    // task stays alive with the handler.
    task->startTaskWithParams({}, busyUntilReply(m_tableView, [this, task](const net::ResultPtr& result, const QVariant& url) {
        ui::MixProgressHUD::dismiss();
        const QString address = kit::stringValue(url);
        // A success without an address opens nothing: the page needs one.
        if (account::succeeded(result) && !address.isEmpty()) {
            gotoPage(QStringLiteral("S30032"), {{QStringLiteral("url"), address}});
            return;
        }
        if (account::cancelled(result)) return;
        // A success with an empty address also ends here, so the user sees a message instead of
        // nothing happening.
        ui::MixProgressHUD::showError(account::failureText(result, QStringLiteral("获取我的加号地址失败")));
    }));
}
