#pragma once
// The introduction row of the hospital card page: a caption above the
// introduction (the page puts its web view into the row).

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

#include <QPointer>
#include <QVariantMap>

namespace home {

class NavigationHospitalBriefCell : public kit::TableViewCell {
    Q_OBJECT
public:
    NavigationHospitalBriefCell(const QString& reuseIdentifier, const QSizeF& size);
    // Shows caption and introduction text of a record made from `dict`.
    void setHospitalBrief(const QVariantMap& dict);

    kit::Label* hospitalLabel() const { return m_hospitalLabel; }
    kit::Label* hospitalValue() const { return m_hospitalValue; }

private:
    QPointer<kit::Label> m_hospitalLabel;
    QPointer<kit::Label> m_hospitalValue;
};

} // namespace home
