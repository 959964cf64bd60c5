#pragma once
// The first-launch guide: four full-screen pictures to swipe through, a
// page control, and "立即使用" on the last page, which closes the guide for
// good.

#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

#include <QImage>
#include <QStringList>
#include <memory>

namespace kit {
class Button;
class PageControl;
class Timer;
}

namespace app {

class AppGuider : public kit::View, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit AppGuider(const QRectF& frame);

    // The persisted flag: the guide shows while it is absent or YES.
    static QString firstOpenFlagKey() { return QStringLiteral("isFirstOpenApp"); }
    static bool isDue();
    // Starts decoding the first picture and the enter button's pictures on
    // workers for the guide made next, so the launch builds its screens
    // meanwhile (main thread).
    static void decodeFirstPictureAhead();

    kit::ScrollView* scrollView();
    kit::PageControl* pageControl();
    kit::Button* btnEnterApp();
    // Picture names in page order for this device.
    static QStringList guideImageNames();
    // The device's model name by its machine identifier; "NO" when unknown.
    static QString deviceString();
    static QString deviceString(const QString& machine);

    int calculatePageNo(kit::ScrollView* scrollView) const;
    void nextView(kit::ScrollView* scrollView);
    // Closes the guide: scale 1.4 and fade over 1 s, stepped on the clock,
    // then leave the window and store the flag. A second tap meanwhile does
    // nothing.
    void btnEnterAppClicked();

    void scrollViewDidScroll(kit::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(kit::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView* scrollView) override;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    QRectF windowBounds() const;
    // The pictures after the first, decoded on a worker once the guide is
    // first moved (once).
    void loadLaterPictures();
    bool m_laterPicturesAsked = false;

    kit::ScrollView* m_scrollView = nullptr;
    kit::PageControl* m_pageControl = nullptr;
    kit::Button* m_btnEnterApp = nullptr;
    bool m_closing = false;
    QImage m_closingPicture;   // the guide as it looked when closing began
    std::shared_ptr<kit::Timer> m_closingSteps;
};

} // namespace app
