#pragma once
// The symptom page (S10003): the symptoms of the body part picked on the
// body map, for the stored sex; a symptom opens its questionnaire (S10009).

#include "Symptom.h"

#include "app/PMViewController.h"

#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>
#include <memory>

namespace triage {

class SymptomTask;

class BodyPartViewController : public app::PMViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
    Q_OBJECT
public:
    BodyPartViewController();
    ~BodyPartViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const QList<SymptomPtr>& symptomAry() const { return m_symptomAry; }
    kit::Label* lblTitle() const { return m_lblTitle; }
    kit::TableView* tableView() const { return m_tableView; }

    int numberOfRows(kit::TableView*, int) override { return int(m_symptomAry.size()); }
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;

protected:
    void resetForNewVisit() override;

private:
    void loadSymptoms();

    std::unique_ptr<SymptomTask> m_symptomTask;
    QList<SymptomPtr> m_symptomAry;
    QPointer<kit::Label> m_lblTitle;
    QPointer<kit::TableView> m_tableView;
};

} // namespace triage
