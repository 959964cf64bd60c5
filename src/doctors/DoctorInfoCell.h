#pragma once
// A doctor's row in the doctor lists and the search: photo, name, titles,
// campus and department, speciality, an optional expert-team badge and the
// slot mark in the top right corner. The screen decides whether the mark is
// shown, its state, the on-site look and the badge; the row lays out texts.
//
// The slot mark's normal (enabled) state means no slots are left ("无号源"),
// its disabled state that some are ("有号源"); with the on-site flag both
// read "现场预约".

#include "models/Doctor.h"

#include "kit/ui/TableViewCell.h"

#include <QPointer>

namespace kit {
class Button;
class ImageView;
class Label;
class View;
}

class DoctorInfoCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static constexpr double rowHeight() { return 125; }

    explicit DoctorInfoCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    // Does nothing unless `doctor` holds a Doctor.
    void setDoctorInfo(const QVariant& doctor);
    void setDoctorInfo(const doctors::DoctorPtr& doctor);
    doctors::DoctorPtr doctor() const { return m_doctor; }

    // A name of more than one character shows the expert-team badge.
    void setTeamName(const QString& name);
    void setOverplus(bool slotsLeft);
    void setOverplusHidden(bool hidden);
    // A count capped at 6: 1 or more "剩余%d" on the disabled state, else
    // "剩余0" on the normal state.
    void setOverplusNum(const QVariant& count);
    void setOverplusText(const QString& text, bool status);
    bool xianchangyuyue() const { return m_xianchangyuyue; }
    void setXianchangyuyue(bool onSite);

    // The row's parts, made on first use.
    kit::View* backView();
    kit::ImageView* header();
    kit::Label* lblName();
    kit::Label* lblAcademic();
    kit::Label* lblDepartment();
    kit::Label* lblAdeptTitle();
    kit::Label* lblAdeptContent();
    // Re-applies its frame, titles and pictures from the on-site flag.
    kit::Button* overplusMark();
    // The mark as it stands, without re-applying (nullptr before first use).
    kit::Button* currentOverplusMark() const;
    kit::ImageView* teamImageView();
    bool hasTeamBadge() const { return m_teamImageView && !m_teamImageView->isHidden(); }

    void layoutSubviews() override;

private:
    void layoutTexts();

    doctors::DoctorPtr m_doctor;
    bool m_xianchangyuyue = false;
    bool m_hasTeam = false;
    QPointer<kit::View> m_backView;
    QPointer<kit::ImageView> m_header;
    QPointer<kit::Label> m_lblName;
    QPointer<kit::Label> m_lblAcademic;
    QPointer<kit::Label> m_lblDepartment;
    QPointer<kit::Label> m_lblAdeptTitle;
    QPointer<kit::Label> m_lblAdeptContent;
    QPointer<kit::Button> m_overplusMark;
    QPointer<kit::ImageView> m_teamImageView;
};
