#pragma once
// A row of the floor list: the floor's number line above its description,
// wrapped over as many lines as it needs; a disclosure arrow when the floor
// has a plan ("imageName" not empty).

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

#include <QPointer>
#include <QVariantMap>

namespace home {

class ClinicFloorCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit ClinicFloorCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    // Shows one floor ({"number", "description", "imageName"}) at the cell's
    // width and takes the height that holds it.
    void setClinicFloor(const QVariantMap& floor);

    kit::Label* number() const { return m_number; }
    kit::Label* content() const { return m_content; }

    // The height a row of `floor` needs at `width` (what setClinicFloor gives).
    static double heightFor(const QVariantMap& floor, double width);
    static bool hasPlan(const QVariantMap& floor);

private:
    QPointer<kit::Label> m_number;
    QPointer<kit::Label> m_content;
};

} // namespace home
