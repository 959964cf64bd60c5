/*
 * Sets up a segmented control entirely in its constructor: font, title colours, background and
 * divider images, then one width per item. Titles look the same selected or not; the background
 * image tells the two apart.
 */
#include "CustomSegmentControl.h"

#include "kit/ui/TextMeasurer.h"
#include "kit/ui/View.h"

CustomSegmentControl::CustomSegmentControl(const QStringList& items, QWidget* parent)
    : kit::SegmentedControl(items, parent) {
    const QFont font = kit::systemFont(13);
    setTitleFont(font);
    setTitleColor(kit::rgb(0, 177, 165), kit::ControlState::Normal);
    setTitleColor(kit::rgb(0, 177, 165), kit::ControlState::Selected);
    setTitleColor(kit::rgb(153, 153, 153), kit::ControlState::Highlighted);
    setTintColor(kit::rgb(153, 153, 153));
    setBackgroundImage(kit::Image::named(QStringLiteral("dotbar_clear.png")), kit::ControlState::Normal);
    setBackgroundImage(kit::Image::named(QStringLiteral("dotbar_green.png")), kit::ControlState::Selected);
    setBackgroundImage(kit::Image::named(QStringLiteral("dotbar_green.png")), kit::ControlState::Highlighted);
    setDividerImage(kit::Image::named(QStringLiteral("icon_slash_gray.png")));
    // Widths are measured in the same 13-point font as set above; changing one without the other
    // would misfit the titles.
    for (int i = 0; i < items.size(); ++i) setWidthForSegment(segmentWidth(items[i]), i);
}

// Rounds up before adding the margin: a title 26.2 wide gives 27 + 19 = 46.
double CustomSegmentControl::segmentWidth(const QString& title) {
    return std::ceil(kit::TextMeasurer::shared().singleLineSize(title, kit::systemFont(13)).width()) + 19;
}
