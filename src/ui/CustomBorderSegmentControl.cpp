/*
 * Gives the segmented control its bordered images, divider, font and title colours once, in the
 * constructor, on systems of major version 6 or below.
 */
#include "CustomBorderSegmentControl.h"

#include "Theme.h"

#include "kit/foundation/Device.h"

namespace ui {

CustomBorderSegmentControl::CustomBorderSegmentControl(const QStringList& items, QWidget* parent)
    : kit::SegmentedControl(items, parent) {
    // Version 7, for example, leaves here, so the base control keeps its own look and none of the
    // images below are loaded.
    if (kit::Device::systemVersionInt() > 6) return;
    setBackgroundImage(kit::Image::named(QStringLiteral("cmg2@2x.png")).stretchable(10, 10),
                       kit::ControlState::Normal);
    setBackgroundImage(kit::Image::named(QStringLiteral("cmg1@2x.png")).stretchable(10, 10),
                       kit::ControlState::Selected);
    setDividerImage(kit::Image::named(QStringLiteral("meg3@2x.png")).stretchable(15, 0));
    setTitleFont(theme::smallFont());
    setTitleColor(Qt::white, kit::ControlState::Normal);
    setTitleColor(theme::accentGreen(), kit::ControlState::Selected);
}

} // namespace ui
