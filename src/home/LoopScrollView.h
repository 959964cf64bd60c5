#pragma once
// A paging scroll view over a row of given views, one page each. No screen
// creates it; it is the plain form of the home page's banner loop, without
// pictures, copies or timer.
//
//     auto* pages = new LoopScrollView(frame, {first, second, third});
//     pages->loopDelegate = this;   // hears of each page chosen
//     pages->setSelectIndex(2);     // scrolls there, animated

#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

#include <QList>
#include <QPointer>

class LoopScrollView;

class LoopScrollViewDelegate {
public:
    virtual ~LoopScrollViewDelegate() = default;
    virtual void loopScrollViewDidSelectedIndex(LoopScrollView* view, int index) = 0;
};

class LoopScrollView : public kit::ScrollView, private kit::ScrollViewDelegate {
    Q_OBJECT
public:
    LoopScrollView(const QRectF& frame, const QList<kit::View*>& loopViews, QWidget* parent = nullptr);

    // Not owned; told of every page chosen (by a drag or setSelectIndex).
    LoopScrollViewDelegate* loopDelegate = nullptr;

    // Replaces the pages: one view fills the view and does not scroll; more
    // are laid side by side, view i at (i × width, 0) with tag i. Page 0 is
    // chosen.
    void setLoopViews(const QList<kit::View*>& views);
    QList<kit::View*> loopViews() const;
    // Chooses page `index`: stores it, tells the delegate and scrolls there,
    // animated.
    void setSelectIndex(int index);
    int selectIndex() const { return m_selectIndex; }

private:
    void scrollViewDidEndDragging(kit::ScrollView*, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView*) override;
    void pageSettled();

    QList<QPointer<kit::View>> m_views;
    int m_selectIndex = 0;
};
