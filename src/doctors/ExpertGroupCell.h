#pragma once
// The expert group's row in the search results: a white card with the title
// "%@专家团队", up to three photos (the lead doctor and two members), the
// caption "擅长" followed by one tag per disease (wrapping onto further
// lines), and two lines of introduction. The row's height follows its
// content: contentHeight() after setExpertGroup.

#include "ExpertGroup.h"

#include "kit/ui/TableViewCell.h"

#include <QList>
#include <QPointer>

namespace kit {
class ImageView;
class Label;
class View;
}

class ExpertGroupCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit ExpertGroupCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    // Lays the row out for `group` at `width` (the table's width). Without
    // `loadPhotos` the photo views stay on the placeholder (a row built only
    // to measure it fetches nothing).
    void setExpertGroup(const doctors::ExpertGroupPtr& group, double width = 310, bool loadPhotos = true);
    double contentHeight() const { return m_contentHeight; }

    kit::View* backView() const { return m_backView; }
    kit::Label* groupNameLabel() const { return m_groupNameLabel; }
    kit::ImageView* indicateView() const { return m_indicateView; }
    kit::Label* shanchangLabel() const { return m_shanchangLabel; }
    kit::Label* groupIntroductionLabel() const { return m_groupIntroductionLabel; }
    const QList<QPointer<kit::ImageView>>& headImages() const { return m_headImages; }
    const QList<QPointer<kit::Label>>& diseaseLabels() const { return m_diseaseLabels; }

private:
    kit::View* m_backView = nullptr;
    kit::Label* m_groupNameLabel = nullptr;
    kit::ImageView* m_indicateView = nullptr;
    kit::Label* m_shanchangLabel = nullptr;
    kit::Label* m_groupIntroductionLabel = nullptr;
    QList<QPointer<kit::ImageView>> m_headImages;
    QList<QPointer<kit::Label>> m_diseaseLabels;
    double m_contentHeight = 0;
};
