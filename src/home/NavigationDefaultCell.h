#pragma once
// A one-line row of the hospital menu.

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

#include <QPointer>

namespace home {

class NavigationDefaultCell : public kit::TableViewCell {
    Q_OBJECT
public:
    NavigationDefaultCell(const QString& reuseIdentifier, const QSizeF& size);
    void setNameLabelWithText(const QString& text);
    kit::Label* nameLabel() const { return m_nameLabel; }

private:
    QPointer<kit::Label> m_nameLabel;
};

} // namespace home
