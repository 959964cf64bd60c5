#pragma once
// The body-map triage screen (S10001): the sex is asked once and stored;
// then two pages side by side: the front or back picture of a body of that
// sex, where a tap on a part's region picks the part, and the list of body
// parts by name. A picked part opens its symptoms (S10003).

#include "BodyPart.h"
#include "CustomPageControl.h"
#include "SingleSelectModalView.h"

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>

namespace kit {
class GestureRecognizer;
}

namespace triage {

class BodyPartTask;

class IntelligentTriageViewController : public app::PMViewController,
                                        public kit::TableViewDataSource,
                                        public kit::TableViewDelegate,
                                        public SingleSelectModalViewDelegate {
    Q_OBJECT
public:
    IntelligentTriageViewController();
    ~IntelligentTriageViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The stored sex: 1 male, 2 female, 0 none stored.
    static unsigned selectedSex();
    // The last part of the loaded list whose id reads `partId`; none before
    // the list loaded.
    BodyPartPtr bodyPartWithID(const QString& partId) const;
    const QList<BodyPartPtr>& bodyPartAry() const { return m_bodyPartAry; }
    bool frontShown() const { return m_frontShown; }

    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::ScrollView* scrollView() const { return m_scrollView; }
    CustomPageControl* pageControl() const { return m_pageControl; }
    kit::View* bodyFrontView() const { return m_bodyFrontView; }
    kit::View* bodyBackView() const { return m_bodyBackView; }
    kit::ImageView* frontImageView() const { return m_frontImageView; }
    kit::ImageView* backImageView() const { return m_backImageView; }
    kit::Button* btnSwitchSex() const { return m_btnSwitchSex; }
    kit::Button* btnTurn() const { return m_btnTurn; }
    kit::TableView* tableView() const { return m_tableView; }
    SingleSelectModalView* singleSelectView() const { return m_singleSelectView; }

    int numberOfRows(kit::TableView*, int) override { return int(m_bodyPartAry.size()); }
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;
    void scrollViewDidEndDragging(kit::ScrollView*, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView*) override;
    void singleSelectModalViewDidSelectIndex(SingleSelectModalView* view, int index) override;

protected:
    void resetForNewVisit() override;
    void visitDidEnd() override;

private:
    void showFirstSexChoose();
    void loadBodyParts();
    void btnSwitchSexClicked();
    void changeImageSex();
    void turnBodyView();
    void turnPage();
    void handleGesture(kit::GestureRecognizer& recognizer);
    void gotoNextPage(const BodyPartPtr& part);
    // The pictures of the stored sex into both image views, each sized and
    // placed in its page.
    void applyPictures();
    void placePicture(kit::ImageView* imageView, const kit::Image& picture);
    kit::View* shownBodyView() const;
    void putButtonsBack();

    std::unique_ptr<BodyPartTask> m_bodyPartTask;
    QList<BodyPartPtr> m_bodyPartAry;
    QHash<QString, kit::Image> m_pictures;   // by name, once loaded
    bool m_picturesAsked = false;
    bool m_frontShown = true;
    bool m_flipping = false;

    QPointer<kit::Label> m_titleLabel;
    QPointer<kit::ScrollView> m_scrollView;
    QPointer<CustomPageControl> m_pageControl;
    QPointer<kit::View> m_bodyFrontView;
    QPointer<kit::View> m_bodyBackView;
    QPointer<kit::ImageView> m_frontImageView;
    QPointer<kit::ImageView> m_backImageView;
    QPointer<kit::Button> m_btnSwitchSex;
    QPointer<kit::Button> m_btnTurn;
    QPointer<kit::TableView> m_tableView;
    QPointer<SingleSelectModalView> m_singleSelectView;
};

} // namespace triage
