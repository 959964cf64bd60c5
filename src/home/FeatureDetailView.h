#pragma once
// One scrolling page about a featured department: the department part
// (heading "科室介绍", banner picture, introduction) above an expert part
// (heading "走进专家", one expert's photo, name, department, slogan and
// introduction, then "门诊时间" and the expert's clinic hours). Everything is
// given at construction; only the expert's photo is fetched, from its
// address. The expert shown is the last of the list given.

#include "models/Expert.h"
#include "net/List.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <QString>
#include <memory>

namespace home {

class FeatureDetailView : public kit::View {
    Q_OBJECT
public:
    // `data`: a list whose items are doctors::Expert records, or nullptr;
    // `hospDeptIntroduction`: the department's introduction, or a null text.
    FeatureDetailView(std::shared_ptr<net::List> data, const QString& hospDeptIntroduction,
                      QWidget* parent = nullptr);
    ~FeatureDetailView() override;

    static constexpr double kContentWidth = 320;
    static constexpr double kDefaultTextHeight = 82;   // the introduction's height without one

    doctors::ExpertPtr expert() const { return m_expert; }
    QString hospDeptIntroduction() const { return m_hospDeptIntroduction; }

    kit::ScrollView* scrollView() const { return m_scrollView; }
    kit::Label* titleDeptLabel() const { return m_titleDeptLabel; }
    kit::ImageView* deptBannerImageView() const { return m_deptBannerImageView; }
    kit::Label* deptTextLabel() const { return m_deptTextLabel; }
    kit::View* expertView() const { return m_expertView; }
    kit::Label* titleDoctorLabel() const { return m_titleDoctorLabel; }
    kit::ImageView* doctorHeadImageView() const { return m_doctorHeadImageView; }
    kit::Label* doctorDeptlabel() const { return m_doctorDeptlabel; }
    kit::Label* doctorNameLabel() const { return m_doctorNameLabel; }
    kit::Label* doctorSloganLabel() const { return m_doctorSloganLabel; }
    kit::Label* doctorIntroductionLabel() const { return m_doctorIntroductionLabel; }
    kit::Label* time() const { return m_time; }
    kit::Label* openRuleDesLabel() const { return m_openRuleDesLabel; }

    void layoutSubviews() override;

    // A text's height in `font` wrapped by words at `width`, unlimited.
    static double textHeight(const QString& text, const QFont& font, double width);

private:
    void buildDepartmentPart();
    void buildExpertPart();

    std::shared_ptr<net::List> m_data;
    doctors::ExpertPtr m_expert;
    QString m_hospDeptIntroduction;

    QPointer<kit::ScrollView> m_scrollView;
    QPointer<kit::Label> m_titleDeptLabel;
    QPointer<kit::ImageView> m_deptBannerImageView;
    QPointer<kit::Label> m_deptTextLabel;
    QPointer<kit::View> m_expertView;
    QPointer<kit::Label> m_titleDoctorLabel;
    QPointer<kit::ImageView> m_doctorHeadImageView;
    QPointer<kit::Label> m_doctorDeptlabel;
    QPointer<kit::Label> m_doctorNameLabel;
    QPointer<kit::Label> m_doctorSloganLabel;
    QPointer<kit::Label> m_doctorIntroductionLabel;
    QPointer<kit::Label> m_time;
    QPointer<kit::Label> m_openRuleDesLabel;
};

} // namespace home
