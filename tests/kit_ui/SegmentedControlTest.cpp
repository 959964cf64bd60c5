#include "kit/ui/CollectionView.h"
#include "kit/ui/Image.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/View.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace kit;

TEST(SegmentedControl, TapSendsValueChangedAndObserversHearEverySet) {
    SegmentedControl seg({QStringLiteral("按科室"), QStringLiteral("按医生")});
    seg.setFrame(QRectF(0, 0, 200, 30));
    QList<int> observed;
    int changes = 0;
    seg.addIndexObserver([&](int i) { observed << i; });
    seg.addAction(ControlEvent::ValueChanged, [&] { ++changes; });
    seg.setSelectedSegmentIndex(0);   // by code: observed, no action
    seg.setSelectedSegmentIndex(0);   // unchanged: still observed
    EXPECT_EQ(changes, 0);
    // A real click on the right half.
    QPointF at(150, 15);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, at, Qt::LeftButton, {}, {});
    QApplication::sendEvent(&seg, &press);
    QApplication::sendEvent(&seg, &release);
    EXPECT_EQ(seg.selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 1);
    seg.tapSegment(1);   // the selected one again: observed, no change
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(observed, (QList<int>{0, 0, 1, 1}));
    seg.setSelectedSegmentIndex(7);
    EXPECT_EQ(seg.selectedSegmentIndex(), SegmentedControl::kNoSegment);

    // Content-sized segments: title width in the font plus 19.
    FixedTextMeasurer fixed(0.5, 1.0, 1.2);
    TextMeasurer::setShared(&fixed);
    seg.setTitleFont(systemFont(13));
    EXPECT_DOUBLE_EQ(seg.sizeThatFits({}).width(), 2 * (3 * 13 + 19));
    TextMeasurer::setShared(nullptr);
}

// A pressed segment shows its pressed look (background and title colour)
// until the finger lifts; the selected one keeps its own.
TEST(SegmentedControl, APressedSegmentDrawsItsPressedLookUntilReleased) {
    View parent(QRectF(0, 0, 200, 30));
    auto* seg = new SegmentedControl({QStringLiteral("甲"), QStringLiteral("乙")}, &parent);
    seg->setFrame(QRectF(0, 0, 200, 30));
    QImage normal(4, 4, QImage::Format_ARGB32);
    normal.fill(Qt::white);
    QImage pressed(4, 4, QImage::Format_ARGB32);
    pressed.fill(QColor(0, 177, 165));
    seg->setBackgroundImage(Image(normal), ControlState::Normal);
    seg->setBackgroundImage(Image(pressed), ControlState::Selected);
    seg->setBackgroundImage(Image(pressed), ControlState::Highlighted);
    seg->setTitleColor(QColor(153, 153, 153), ControlState::Highlighted);
    seg->setSelectedSegmentIndex(0);
    auto colourAt = [&](int x) { return parent.grab().toImage().pixelColor(x, 2); };
    EXPECT_EQ(colourAt(150), QColor(Qt::white));
    EXPECT_EQ(colourAt(50), QColor(0, 177, 165));

    QPointF at(150, 15);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(seg, &press);
    EXPECT_EQ(colourAt(150), QColor(0, 177, 165)) << "pressed";
    EXPECT_EQ(colourAt(50), QColor(0, 177, 165)) << "the selected one unchanged";
    // Lifted outside the control: nothing chosen, the normal look again.
    QPointF away(150, 80);
    QMouseEvent release(QEvent::MouseButtonRelease, away, away, away, Qt::LeftButton, {}, {});
    QApplication::sendEvent(seg, &release);
    EXPECT_EQ(seg->selectedSegmentIndex(), 0);
    EXPECT_EQ(colourAt(150), QColor(Qt::white));
}

TEST(PageControl, PagesSizeAndSinglePage) {
    PageControl pc;
    pc.setHidesForSinglePage(true);
    pc.setNumberOfPages(1);
    EXPECT_TRUE(pc.isHidden());
    pc.setNumberOfPages(3);
    EXPECT_FALSE(pc.isHidden());
    pc.setCurrentPage(5);
    EXPECT_EQ(pc.currentPage(), 2);
    EXPECT_DOUBLE_EQ(pc.sizeForNumberOfPages(3).width(), 3 * 7 + 2 * 9);
}

TEST(PageControl, DotsShowCentredBeyondASmallFrame) {
    // A 10-point box, as screens give it: every dot must still show, centred
    // on the box, the current one in its own colour.
    View parent(QRectF(0, 0, 200, 100));
    parent.setBackgroundColor(Qt::white);
    auto* pc = new PageControl(&parent);
    pc->setFrame(QRectF(95, 45, 10, 10));
    pc->setNumberOfPages(4);
    pc->setPageIndicatorTintColor(QColor(157, 157, 157));
    pc->setCurrentPageIndicatorTintColor(QColor(225, 87, 133));
    pc->setCurrentPage(2);
    EXPECT_EQ(pc->frame(), QRectF(95, 45, 10, 10)) << "the frame stays what the screen set";
    const QImage shot = parent.grab().toImage();
    // Dots of 7 with gaps of 9, centred on x = 100: centres at 76, 92, 108, 124.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QColor want = i == 2 ? QColor(225, 87, 133) : QColor(157, 157, 157);
        EXPECT_EQ(shot.pixelColor(76 + 16 * i, 50), want);
    }
    EXPECT_EQ(shot.pixelColor(84, 50), QColor(Qt::white)) << "gap between dots";
    EXPECT_EQ(shot.pixelColor(70, 50), QColor(Qt::white)) << "nothing before the first dot";

    // Moved, the row follows the frame's centre; a tap left of it goes back.
    pc->setFrame(QRectF(20, 10, 10, 10));
    const QImage moved = parent.grab().toImage();
    EXPECT_EQ(moved.pixelColor(25 - 24 + 16 * 2, 15), QColor(225, 87, 133));
    const QPointF left = pc->mapFrom(&parent, QPointF(5, 15));
    QMouseEvent press(QEvent::MouseButtonPress, left, left, left, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, left, left, left, Qt::LeftButton, {}, {});
    QApplication::sendEvent(pc, &press);
    QApplication::sendEvent(pc, &release);
    EXPECT_EQ(pc->currentPage(), 1);
}

TEST(PageControl, ARowWiderThanItsViewShowsThePageNumberInside) {
    // 31 dots need 487 points: on a 320-point view the row would run past
    // both edges, so the control shows "n / N" within the view.
    View parent(QRectF(0, 0, 320, 100));
    parent.setBackgroundColor(Qt::white);
    auto* pc = new PageControl(&parent);
    pc->setFrame(QRectF(0, 70, 320, 30));
    pc->setCurrentPageIndicatorTintColor(QColor(225, 87, 133));
    pc->setNumberOfPages(31);
    EXPECT_TRUE(pc->showsPageNumber());
    EXPECT_EQ(pc->pageNumberText(), QStringLiteral("1 / 31"));
    pc->setCurrentPage(30);
    EXPECT_EQ(pc->pageNumberText(), QStringLiteral("31 / 31"));
    EXPECT_GE(pc->geometry().left(), 0);
    EXPECT_LE(pc->geometry().right(), 320);
    const QImage shot = parent.grab().toImage();
    int accent = 0;
    for (int x = 100; x < 220; ++x)
        for (int y = 72; y < 98; ++y) accent += shot.pixelColor(x, y).red() > 200 && shot.pixelColor(x, y).green() < 150;
    EXPECT_GT(accent, 10) << "the number is drawn in the current page's colour";
    // A row that fits shows dots again.
    pc->setNumberOfPages(6);
    EXPECT_FALSE(pc->showsPageNumber());
    EXPECT_TRUE(pc->pageNumberText().isEmpty());
}

TEST(CollectionView, SquareGridBuildsVisibleItemsAndTaps) {
    struct Grid : CollectionViewDataSource, CollectionViewDelegate {
        int count = 40;
        QList<int> asked, tapped;
        int numberOfItems(CollectionView*) override { return count; }
        CollectionViewCell* cellForItem(CollectionView* cv, int item) override {
            asked << item;
            auto* cell = cv->dequeueReusableCell(QStringLiteral("pic"));
            return cell ? cell : new CollectionViewCell(QStringLiteral("pic"));
        }
        void didSelectItem(CollectionView*, int item) override { tapped << item; }
    } grid;
    CollectionView cv(QRectF(0, 0, 320, 200));
    cv.setSquareColumns(5);
    cv.setInteritemSpacing(5);
    cv.setLineSpacing(5);
    cv.setSectionInset({5, 5, 5, 5});
    cv.setDataSource(&grid);
    cv.setDelegate(&grid);
    cv.reloadData();
    // (320 - 10 - 20) / 5 = 58 wide and high.
    EXPECT_EQ(cv.rectForItem(0), QRectF(5, 5, 58, 58));
    EXPECT_EQ(cv.rectForItem(6), QRectF(5 + 63, 5 + 63, 58, 58));
    // Rows at 5, 68, 131, 194: four rows (20 items) show in 200 points.
    EXPECT_EQ(grid.asked.size(), 20);
    cv.tapItem(37);
    EXPECT_EQ(grid.tapped, QList<int>{37});
    EXPECT_TRUE(cv.cellForItem(37));
    grid.count = 3;
    cv.reloadData();
    EXPECT_EQ(cv.visibleCells().size(), 3);
}
