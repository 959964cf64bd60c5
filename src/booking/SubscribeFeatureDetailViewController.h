#pragma once
// The featured-department page: its title is the department's name
// ("hospDeptName") and its whole body the featured-department view with the
// department's introduction ("hospDeptIntroduction"). No page id leads here:
// the page list may route one to the class, whose opener then hands over
// those keys and "hospDeptId". Showing the page asks the back-end for
// nothing; loadData() asks for the department's recommended doctors.

#include "app/PMViewController.h"
#include "home/FeatureDetailView.h"

#include <QPointer>
#include <memory>

class ExpertTask;

namespace booking {

class SubscribeFeatureDetailViewController : public app::PMViewController {
    Q_OBJECT
public:
    SubscribeFeatureDetailViewController();
    ~SubscribeFeatureDetailViewController() override;

    void viewDidLoad() override;

    // The department's recommended doctors ({"hospDeptId"}), with "加载中..."
    // until the reply; a failure says why. Without a department id it does
    // nothing.
    void loadData();

    home::FeatureDetailView* featureDetailView() const { return m_featureDetailView; }

protected:
    void resetForNewVisit() override;

private:
    void showDepartment();

    QPointer<home::FeatureDetailView> m_featureDetailView;
    std::unique_ptr<ExpertTask> m_expertTask;
};

} // namespace booking
