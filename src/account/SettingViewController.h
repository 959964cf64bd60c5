#pragma once
// Settings (S30007, title "设置") and account settings (S30020, "账号设置").
// Settings: signed in, account settings, password change, the version line,
// feedback, the service hotline and sign-out; signed out, sign-in, feedback
// and the hotline. Account settings shows the account's number, the
// real-name state, the bound number and the registration date, and refreshes
// on "reloadTableView" while it is shown.

#include "app/PMViewController.h"
#include "app/UpdateCheckerDelegate.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

namespace app {
class UpdateChecker;
}

class SettingViewController : public app::PMViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public app::UpdateCheckerDelegate {
    Q_OBJECT
public:
    SettingViewController();
    ~SettingViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    kit::TableView* tableView() const { return m_tableView; }
    bool mLogin() const { return m_mLogin; }
    QString bundleVersion() const { return m_bundleVersion; }
    // The hotline the "技术客服" row shows and dials.
    static QString hotline();

    int numberOfSections(kit::TableView*) override;
    int numberOfRows(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForHeader(kit::TableView*, int) override { return 5; }
    QWidget* viewForHeader(kit::TableView*, int section) override;
    bool shouldHighlightRow(kit::TableView*, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

    void updateCheck(app::UpdateChecker& checker, bool shouldUpdate) override;
    app::UpdateChecker& updateChecker();

    // The sign-out button: asks first.
    void logoutClicked();

protected:
    void reloadState();
    kit::TableViewCell* settingsCell(kit::TableView* table, int section);
    void selectSettingsRow(int section);
    void callHotline();

    QPointer<kit::TableView> m_tableView;
    bool m_mLogin = false;
    QString m_bundleVersion;
    std::unique_ptr<app::UpdateChecker> m_updateChecker;
};

class AccountSettingViewController : public SettingViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfSections(kit::TableView*) override { return 4; }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    bool shouldHighlightRow(kit::TableView*, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

    // "注册时间：yyyy-MM-dd" for a registration time longer than a date; else empty.
    static QString registrationLine(const QString& creatTime);

private:
    kit::ObserverToken m_reloadObserver;
};
