/*
 * Declares a page that keeps its views, its request and the last list of experts as members, so
 * that a reply arriving after the page is built can fill views made earlier. The accessors expose
 * this state for reading; changes to it go through the two fill methods and the shared layout
 * step.
 */
#pragma once
// A featured department (S30050): its picture and introduction, and a card
// with its first recommended doctor (photo, name, department, slogan,
// introduction, consultation times). The page only shows; every showing
// asks for the recommended doctors again.

#include "models/Expert.h"

#include "app/PMViewController.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

#include <QPointer>
#include <memory>

// A forward declaration is enough for the unique_ptr member as long as the destructor is defined
// where the type is complete, which is why it is not defaulted here.
class ExpertTask;

class DepartmentDetailViewController : public app::PMViewController {
    Q_OBJECT
public:
    DepartmentDetailViewController();
    ~DepartmentDetailViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    QList<doctors::ExpertPtr> list() const { return m_list; }
    // This and the view accessors below return null until viewDidLoad() has run.
    kit::ScrollView* scrollView() const { return m_scrollView; }
    kit::ImageView* pictureUrlImage() const { return m_pictureUrlImage; }
    kit::Label* deptIntroduction() const { return m_deptIntroduction; }
    kit::View* personView() const { return m_personView; }
    kit::ImageView* doctorPhoto() const { return m_doctorPhoto; }
    kit::Label* doctorName() const { return m_doctorName; }
    kit::Label* depatmentName() const { return m_depatmentName; }
    kit::Label* slogan() const { return m_slogan; }
    kit::Label* introduction() const { return m_introduction; }
    kit::Label* sprechstunde() const { return m_sprechstunde; }
    kit::Label* openRuleDes() const { return m_openRuleDes; }

private:
    void fillDepartment();
    void fillDoctor(const doctors::ExpertPtr& expert);
    void layoutCard();

    QList<doctors::ExpertPtr> m_list;
    std::unique_ptr<ExpertTask> m_expertTask;
    // The QPointers don't own the views; each turns null once its view is destroyed.
    QPointer<kit::ScrollView> m_scrollView;
    QPointer<kit::ImageView> m_pictureUrlImage;
    QPointer<kit::Label> m_deptIntroduction;
    QPointer<kit::View> m_personView;
    QPointer<kit::ImageView> m_doctorPhoto;
    QPointer<kit::Label> m_doctorName;
    QPointer<kit::Label> m_depatmentName;
    QPointer<kit::Label> m_slogan;
    QPointer<kit::Label> m_introduction;
    QPointer<kit::Label> m_sprechstunde;
    QPointer<kit::Label> m_openRuleDes;
};
