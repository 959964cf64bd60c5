#pragma once
// A row of the single-choice list whose colours follow its selected state:
// chosen, a pale green fill and the pink text; otherwise white and dark grey.

#include "kit/ui/TableViewCell.h"

namespace triage {

class SingleSelectCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit SingleSelectCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    void setSelected(bool selected, bool animated = false) override;
};

} // namespace triage
