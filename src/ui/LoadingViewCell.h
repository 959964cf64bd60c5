#pragma once
// The last row of a paged list while more pages exist: a grey spinner in the
// middle that spins whenever the row is shown.

#include "kit/ui/TableViewCell.h"

namespace kit {
class ActivityIndicator;
}

namespace ui {

class LoadingViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit LoadingViewCell(Style style = Style::Default, const QString& reuseIdentifier = {},
                             QWidget* parent = nullptr);

    kit::ActivityIndicator* activityView();
    void startAnimating();
    void stopAnimating();
    void layoutSubviews() override;

private:
    kit::ActivityIndicator* m_activityView = nullptr;
};

} // namespace ui
