/*
 * Shows the settings and account settings pages as tables with one row per section, and acts on
 * their taps. On the settings page reloadState copies the sign-in state into m_mLogin; the section
 * count, row contents, highlighting and tap handling all go by that copy, so it changes together
 * with a table reload. AccountSettingViewController reuses the table its base class builds but
 * supplies its own sections, rows and taps. Both read the profile afresh whenever a cell is
 * filled.
 */
#include "SettingViewController.h"

#include "SetCell.h"

#include "app/UpdateChecker.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "ui/VTAlertView.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Application.h"

namespace {

std::shared_ptr<session::Profile> currentProfile() { return session::UserCenter::shareCenter().profile(); }

// A missing profile counts as unverified, as does any value that does not convert to 1.
bool realNameVerified() {
    const auto profile = currentProfile();
    return profile && kit::intValue(profile->isRealNameVerify) == 1;
}

// The cast relies on viewDidLoad having registered a SetCell factory under this identifier. Title,
// value and arrow are set on each call; any other change a caller makes has to be undone by
// SetCell::prepareForReuse.
SetCell* setCell(kit::TableView* table, const QString& title, const QString& value, bool arrow) {
    auto* cell = static_cast<SetCell*>(table->dequeueReusableCell(SetCell::identifier()));
    cell->nameLabel()->setText(title);
    cell->contentLabel()->setText(value);
    cell->setAccessoryType(arrow ? kit::TableViewCell::AccessoryType::DisclosureIndicator
                                 : kit::TableViewCell::AccessoryType::None);
    return cell;
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares
// UpdateChecker, and deleting it through the unique_ptr needs the complete type.
SettingViewController::SettingViewController() = default;
SettingViewController::~SettingViewController() = default;

QString SettingViewController::hotline() { return kit::Settings::string(QStringLiteral("serviceHotline")); }

void SettingViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("设置"));
    setDefaultBackBtn();
    view()->setBackgroundColor(ui::theme::formBackground());
    const double top = ui::theme::kTopBarHeight;
    const QRectF bounds = view()->frame();
    m_tableView = new kit::TableView(QRectF(0, top, bounds.width(), bounds.height() - top), kit::TableView::Style::Plain);
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setRowHeight(48);
    // Both factories must be in place before the table asks for its first cell, since rows are
    // dequeued by identifier and used at once.
    m_tableView->registerCell(SetCell::identifier(), [] { return new SetCell; });
    m_tableView->registerCell(SetBtnCell::identifier(), [] { return new SetBtnCell; });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    view()->addSubview(m_tableView);
    // Name "Demo" and version "1.2" give "Demo 1.2". Passing both to one arg call keeps a "%2"
    // inside the name from being taken as a placeholder.
    m_bundleVersion = QStringLiteral("%1 %2").arg(kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleDisplayName"))),
                                                  kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleShortVersionString"))));
}

void SettingViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Signing in or verifying happens on other pages, so the state is read again at each
    // appearance.
    reloadState();
}

void SettingViewController::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    ui::MixProgressHUD::dismiss();
}

void SettingViewController::reloadState() {
    m_mLogin = session::UserCenter::shareCenter().isLogined();
    // The table is null until viewDidLoad has run; the sign-in state is still taken over.
    if (m_tableView) m_tableView->reloadData();
}

// These counts must agree with the section mapping in settingsCell and the cases in
// selectSettingsRow.
int SettingViewController::numberOfSections(kit::TableView*) { return m_mLogin ? 6 : 3; }

QWidget* SettingViewController::viewForHeader(kit::TableView*, int) {
    auto* header = new kit::View(QRectF(0, 0, 320, 5));
    header->setBackgroundColor(Qt::transparent);
    return header;
}

kit::TableViewCell* SettingViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    return settingsCell(table, ip.section);
}

// Both states share one list of rows. Signed in, the section is the row; signed out, section 0
// becomes -1, 1 becomes 3 and 2 becomes 4, which leaves out account settings, password, version
// and sign-out.
kit::TableViewCell* SettingViewController::settingsCell(kit::TableView* table, int section) {
    // Signed out the sections are sign-in, feedback and the hotline.
    const int row = m_mLogin ? section : (section == 0 ? -1 : section + 2);
    switch (row) {
    case -1: return setCell(table, QStringLiteral("账号登录"), QString(), true);
    case 0: return setCell(table, QStringLiteral("账号设置"), realNameVerified() ? QString() : QStringLiteral("未实名认证"), true);
    case 1: return setCell(table, QStringLiteral("修改密码"), QString(), true);
    case 2: {
        SetCell* cell = setCell(table, QStringLiteral("版本信息"), m_bundleVersion, false);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        return cell;
    }
    case 3: return setCell(table, QStringLiteral("意见反馈"), QString(), true);
    case 4: return setCell(table, QStringLiteral("技术客服"), hotline(), false);
    default: {
        auto* cell = static_cast<SetBtnCell*>(table->dequeueReusableCell(SetBtnCell::identifier()));
        // Set on each dequeue, replacing the cell's earlier action, so one tap asks once.
        cell->setAction(QStringLiteral("退出登录"), [this] { logoutClicked(); });
        return cell;
    }
    }
}

// The section numbers are tested only when signed in: signed out, section 2 is the hotline and has
// to take taps.
bool SettingViewController::shouldHighlightRow(kit::TableView*, const kit::IndexPath& ip) {
    // The version line and the sign-out row take no row taps.
    return !m_mLogin || (ip.section != 2 && ip.section != 5);
}

void SettingViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    selectSettingsRow(ip.section);
}

// Takes the raw section, not the mapped row of settingsCell, so feedback is 3 when signed in and 1
// when signed out. Moving a row means changing both methods.
void SettingViewController::selectSettingsRow(int section) {
    if (!m_mLogin) {
        switch (section) {
        case 0: kit::after(0.5, visit().guard([this] { gotoPage(QStringLiteral("S10017")); })); break;
        case 1: gotoPage(QStringLiteral("S30010")); break;
        case 2: callHotline(); break;
        default: break;
        }
        return;
    }
    switch (section) {
    case 0: gotoPage(QStringLiteral("S30020")); break;
    case 1: gotoPage(QStringLiteral("S30009")); break;
    case 3: gotoPage(QStringLiteral("S30010")); break;
    case 4: callHotline(); break;
    default: break;
    }
}

void SettingViewController::callHotline() {
    kit::Application::shared().openURL(QStringLiteral("tel://") + hotline());
}

// Cancel has an empty handler, so only the confirming button starts the sign-out. The page change
// and the reload wait for the reply.
void SettingViewController::logoutClicked() {
    ui::VTAlertView::showAlertWithTitle(
        QStringLiteral("退出确认"), QStringLiteral("您确定要退出吗？"), QStringLiteral("取消"), QStringLiteral("确定"), {},
        visit().guard([this] {
            session::UserCenter::shareCenter().logout(visit().guard([this](const net::ResultPtr&) {
                // Signed out locally whatever the outcome: on to the sign-in page.
                gotoPage(QStringLiteral("S10017"), {}, QStringLiteral("S10000"));
                // Reads the sign-in state again, so that the table's sections match it when this
                // page is next seen.
                reloadState();
            }));
        }));
}

// Created on first use and then kept. The delegate is set at creation, which is how a check's
// outcome reaches updateCheck.
app::UpdateChecker& SettingViewController::updateChecker() {
    if (!m_updateChecker) {
        m_updateChecker = std::make_unique<app::UpdateChecker>();
        m_updateChecker->setDelegate(this);
    }
    return *m_updateChecker;
}

// The progress display goes first and the outcome follows half a second later. With no update a
// brief message ends it; otherwise the store opens only if the user confirms.
void SettingViewController::updateCheck(app::UpdateChecker&, bool shouldUpdate) {
    ui::MixProgressHUD::dismiss();
    kit::after(0.5, visit().guard([this, shouldUpdate] {
        if (!shouldUpdate) {
            ui::MixProgressHUD::showSuccess(QStringLiteral("您已经是最新版本"), 0.5);
            return;
        }
        ui::VTAlertView::showAlertWithTitle(QStringLiteral("更新提醒"), QStringLiteral("发现新版本，是否现在更新？"),
                                            QStringLiteral("取消"), QStringLiteral("更新"), {},
                                            visit().guard([this] { updateChecker().openAppStore(); }));
    }));
}

// ---- account settings ----

QString AccountSettingViewController::registrationLine(const QString& creatTime) {
    // "2020-01-02 10:00:00" is cut to its first ten characters, "2020-01-02"; a bare ten-character
    // date gives no line.
    if (creatTime.size() <= 10) return {};
    return QStringLiteral("注册时间：%1").arg(creatTime.left(10));
}

void AccountSettingViewController::viewDidLoad() {
    SettingViewController::viewDidLoad();
    setTitle(QStringLiteral("账号设置"));
}

void AccountSettingViewController::viewWillAppear(bool animated) {
    SettingViewController::viewWillAppear(animated);
    if (m_tableView) m_tableView->reloadData();
    // Registered anew at each appearance and released in viewWillDisappear; the two must stay
    // paired.
    m_reloadObserver = kit::ObserverToken(kit::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("reloadTableView"), visit().guard([this](const kit::Notification&) {
            if (m_tableView) m_tableView->reloadData();
        })));
}

void AccountSettingViewController::viewWillDisappear(bool animated) {
    SettingViewController::viewWillDisappear(animated);
    m_reloadObserver.reset();
}

// Without a profile the number and the registration line are empty and the state reads as
// unverified. The last section writes to textLabel instead of the cell's own two labels, to centre
// its line without a panel.
kit::TableViewCell* AccountSettingViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    const auto profile = currentProfile();
    const QString mobile = profile ? profile->mobile : QString();
    switch (ip.section) {
    case 0: return setCell(table, QStringLiteral("账号"), mobile, false);
    case 1: return setCell(table, QStringLiteral("实名认证"), realNameVerified() ? QStringLiteral("已认证") : QStringLiteral("未认证"), true);
    case 2: return setCell(table, QStringLiteral("手机绑定"), mobile, true);
    default: {
        SetCell* cell = setCell(table, QString(), QString(), false);
        cell->setPanelShown(false);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        cell->textLabel()->setText(registrationLine(profile ? profile->creatTime : QString()));
        cell->textLabel()->setTextAlignment(Qt::AlignCenter);
        cell->textLabel()->setTextColor(ui::theme::grey());
        cell->textLabel()->setFont(ui::theme::detailFont());
        return cell;
    }
    }
}

// The account number and the registration line are for display only; didSelectRow likewise acts on
// sections 1 and 2 alone.
bool AccountSettingViewController::shouldHighlightRow(kit::TableView*, const kit::IndexPath& ip) {
    return ip.section == 1 || ip.section == 2;
}

void AccountSettingViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    // Verification is checked at the tap, not taken from the drawn row, so a change since then
    // leads to the right page.
    if (ip.section == 1) gotoPage(realNameVerified() ? QStringLiteral("S30021") : QStringLiteral("S30019"));
    else if (ip.section == 2) gotoPage(QStringLiteral("S30025"));
}
